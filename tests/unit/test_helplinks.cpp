// The help pages as the build puts them beside the program: every page is there, every link
// inside them leads somewhere, and nothing is fetched from outside.
#include "support/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Pages are read from the help folder under the directory the build passes as
// TASKLANE_TEST_HELPERS; every path below is this prefix plus a bare file name.
const std::string helpFolder = std::string(TASKLANE_TEST_HELPERS) + "/help/";
// The exact set of HTML pages expected: EveryPageIsBesideTheProgram fails if the folder holds any
// other .htm or .html file, so a new page must be added here.
const std::vector<std::string> pages = {"index.html", "createbatchfiles.htm", "tasklanestatus.htm",
                                        "ourotherproducts.htm"};

// One attribute of one start tag. The tag is copied into every attribute so a caller can filter by
// element, as the check on link href does.
struct Attribute {
    std::string tag; // the element's name, lower case
    std::string name;
    // The value as written, quotes removed and case kept; empty for a bare attribute with no "=".
    std::string value;
};

// Lower-cases ASCII letters only. Every other byte, including the bytes of multi-byte UTF-8
// characters, is left alone, so the length never changes.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Characters allowed in tag and attribute names; anything else between attributes is stepped over
// as a separator.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':';
}

// Every attribute of every start tag, in order. Comments are skipped; the pages have no scripts
// whose text could look like tags.
std::vector<Attribute> attributesOf(const std::string& html) {
    std::vector<Attribute> result;
    std::size_t i = 0;
    // Each pass starts at the next '<'; text between tags is never looked at.
    while ((i = html.find('<', i)) != std::string::npos) {
        // A comment is skipped to just past its "-->", so a tag inside it, like the hidden link in
        // the scanner test, yields nothing. An unclosed comment ends the scan.
        if (html.compare(i, 4, "<!--") == 0) {
            const auto end = html.find("-->", i);
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        ++i;
        // A '<' followed by '/', '!', a blank or nothing is not a start tag, and the search goes
        // on from the next character.
        if (i >= html.size() || !isNameChar(html[i])) {
            continue; // an end tag, a declaration or a lone "<"
        }
        std::size_t start = i;
        while (i < html.size() && isNameChar(html[i])) {
            ++i;
        }
        // Tag names are lower-cased, so "<P" and "<p" both give "p".
        const std::string tag = lower(html.substr(start, i - start));
        // Quoted values are consumed whole below, so a '>' inside quotes, as in title="t > u",
        // does not end the tag.
        while (i < html.size() && html[i] != '>') {
            if (!isNameChar(html[i])) {
                ++i;
                continue;
            }
            start = i;
            while (i < html.size() && isNameChar(html[i])) {
                ++i;
            }
            Attribute attribute{tag, lower(html.substr(start, i - start)), ""};
            // Only plain spaces around '=' are skipped. With a tab or line break before '=', the
            // name becomes a bare attribute, and the value is then read as a new name.
            while (i < html.size() && html[i] == ' ') {
                ++i;
            }
            if (i < html.size() && html[i] == '=') {
                ++i;
                while (i < html.size() && html[i] == ' ') {
                    ++i;
                }
                // A quoted value runs to the next quote of the same kind. With no closing quote it
                // runs to the end of the text, and the scan stops there.
                if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                    const char quote = html[i++];
                    const auto end = html.find(quote, i);
                    attribute.value = html.substr(i, end - i);
                    i = end == std::string::npos ? html.size() : end + 1;
                } else {
                    // An unquoted value runs to the next space or '>', so ID=top gives "top", and
                    // class=x> gives "x".
                    start = i;
                    while (i < html.size() && html[i] != ' ' && html[i] != '>') {
                        ++i;
                    }
                    attribute.value = html.substr(start, i - start);
                }
            }
            result.push_back(std::move(attribute));
        }
    }
    return result;
}

// Values of every attribute with this lower-case name, on any tag, in document order, with
// duplicates kept.
std::vector<std::string> valuesOf(const std::vector<Attribute>& attributes,
                                  const std::string& name) {
    std::vector<std::string> values;
    for (const auto& a : attributes) {
        if (a.name == name) {
            values.push_back(a.value);
        }
    }
    return values;
}

bool isWebAddress(const std::string& link) {
    // rfind with position 0 can only match at the start, so this is a case-sensitive prefix test.
    return link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0;
}

// The text between <title> and </title>; empty when there is none.
std::string titleOf(const std::string& html) {
    // Searching a lower-cased copy finds "<TITLE>" too. Because lower keeps the length, the
    // offsets fit the original text, whose own case is returned.
    const std::string lowered = lower(html);
    const auto open = lowered.find("<title>");
    const auto close = lowered.find("</title>");
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return {};
    }
    // 7 is the length of "<title>". A title tag written with attributes is not found, and the
    // result is empty.
    return html.substr(open + 7, close - open - 7);
}

// True when the bytes are well-formed UTF-8 (lead bytes and their continuation bytes).
bool isUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        // Lead byte classes: below 0x80 a byte stands alone, 0xC2–0xDF needs one continuation
        // byte, 0xE0–0xEF two, and 0xF0–0xF4 three. Anything else, a stray continuation byte
        // included, fails.
        if (c < 0x80) {
            more = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
        } else {
            return false;
        }
        // The last needed continuation byte sits at i + more, which must lie inside the text. For
        // "a\xE2\x80" the lead at i = 1 needs more = 2, and 3 >= 3 fails.
        if (i + more >= text.size() && more > 0) {
            return false;
        }
        for (std::size_t k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += more + 1;
    }
    return true;
}

// The ids of each page, read once.
std::map<std::string, std::multiset<std::string>> idsByPage() {
    // A multiset keeps repeats so IdsAreUniqueOnEachPage can count them. A page without any id
    // gets no entry in the map.
    std::map<std::string, std::multiset<std::string>> ids;
    for (const auto& page : pages) {
        for (const auto& id : valuesOf(attributesOf(readFile(helpFolder + page)), "id")) {
            ids[page].insert(id);
        }
    }
    return ids;
}

} // namespace

TEST(HelpLinks, ScannerReadsAttributesAsWritten) {
    // Traced: the comment is skipped; p gives id=top and class=x; a gives href and title, with the
    // '>' inside quotes kept; end tags give nothing; img gives src and an empty alt. That makes
    // six in all.
    const auto attributes = attributesOf("<!-- <a href=\"hidden.htm\"> -->"
                                         "<P ID=top class=x><A HREF='a.htm#b' title=\"t > u\">"
                                         "x</a><img src=\"p.png\" alt=\"\"></p>");
    ASSERT_EQ(attributes.size(), 6u);
    EXPECT_EQ(attributes[0].tag, "p");
    EXPECT_EQ(attributes[0].name, "id");
    EXPECT_EQ(attributes[0].value, "top");
    EXPECT_EQ(attributes[1].value, "x");
    EXPECT_EQ(attributes[2].tag, "a");
    EXPECT_EQ(attributes[2].name, "href");
    EXPECT_EQ(attributes[2].value, "a.htm#b");
    EXPECT_EQ(attributes[3].value, "t > u");
    EXPECT_EQ(attributes[4].name, "src");
    EXPECT_EQ(attributes[4].value, "p.png");
    EXPECT_EQ(attributes[5].name, "alt");
    EXPECT_EQ(attributes[5].value, "");
}

TEST(HelpLinks, Utf8CheckTellsGoodFromBad) {
    EXPECT_TRUE(isUtf8("plain – text · ä"));
    // A lone 0xC3 asks for one continuation byte with none left: i + 1 >= 1 fails.
    EXPECT_FALSE(isUtf8("\xC3"));
    EXPECT_FALSE(isUtf8("a\xE2\x80"));
    // 0xC0 lies below the 0xC2 lower bound, so it is refused at once; 0xFF below lies above every
    // range.
    EXPECT_FALSE(isUtf8("\xC0\xAF"));
    EXPECT_FALSE(isUtf8("\xFF"));
}

TEST(HelpLinks, EveryPageIsBesideTheProgram) {
    for (const auto& file : {"index.html", "createbatchfiles.htm", "tasklanestatus.htm",
                             "ourotherproducts.htm", "style.css"}) {
        EXPECT_TRUE(fs::is_regular_file(helpFolder + file)) << file;
        // More than 500 bytes, so an empty or placeholder file fails.
        EXPECT_GT(fs::file_size(helpFolder + file), 500u) << file;
    }
    // No page is built that the tests do not know of.
    std::set<std::string> htmlFiles;
    // Only .htm and .html names are compared; style.css and any other file may be present.
    for (const auto& name : entriesOf(helpFolder)) {
        if (name.ends_with(".htm") || name.ends_with(".html")) {
            htmlFiles.insert(name);
        }
    }
    EXPECT_EQ(htmlFiles, std::set<std::string>(pages.begin(), pages.end()));
}

TEST(HelpLinks, EveryPageHasATitleACharsetAndALinkToTheContents) {
    for (const auto& page : pages) {
        const std::string html = readFile(helpFolder + page);
        EXPECT_TRUE(isUtf8(html)) << page;
        // rfind at position 0 checks that the file starts with exactly this doctype, with nothing
        // before it.
        EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << page;
        // The title need only contain these words, so each page's title can add its own subject.
        EXPECT_NE(titleOf(html).find("Tasklane help"), std::string::npos) << page;
        // The charset line is matched byte for byte, so any other spelling fails.
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos) << page;
        const auto links = valuesOf(attributesOf(html), "href");
        EXPECT_NE(std::find(links.begin(), links.end(), "index.html"), links.end()) << page;
        EXPECT_NE(std::find(links.begin(), links.end(), "style.css"), links.end()) << page;
    }
}

TEST(HelpLinks, NoScriptsAndNothingFetchedFromOutside) {
    for (const auto& page : pages) {
        const std::string html = readFile(helpFolder + page);
        // Searched lower-cased, so "<SCRIPT" is caught too.
        EXPECT_EQ(lower(html).find("<script"), std::string::npos) << page;
        for (const auto& a : attributesOf(html)) {
            // No attribute name may start with "on", which rules out inline event handlers.
            EXPECT_NE(a.name.rfind("on", 0), 0u) << page << ": " << a.name;
            // Only what loads by itself is checked here: any src, and href on link elements. Plain
            // a links may point outward; their addresses are checked in
            // EveryLinkLeadsToAnExistingPageAndAnchor.
            if (a.name == "src" || (a.tag == "link" && a.name == "href")) {
                EXPECT_FALSE(isWebAddress(a.value)) << page << ": " << a.value;
                // Forbidding "//" anywhere also catches addresses that start with "//" and name no
                // scheme.
                EXPECT_EQ(a.value.find("//"), std::string::npos) << page << ": " << a.value;
            }
        }
    }
    const std::string css = readFile(helpFolder + "style.css");
    EXPECT_EQ(css.find("url("), std::string::npos);
    EXPECT_EQ(css.find("@import"), std::string::npos);
}

TEST(HelpLinks, IdsAreUniqueOnEachPage) {
    for (const auto& [page, ids] : idsByPage()) {
        for (const auto& id : ids) {
            EXPECT_EQ(ids.count(id), 1u) << page << ": #" << id;
        }
    }
}

TEST(HelpLinks, EveryLinkLeadsToAnExistingPageAndAnchor) {
    const auto ids = idsByPage();
    for (const auto& page : pages) {
        int checked = 0;
        const auto attributes = attributesOf(readFile(helpFolder + page));
        // src values are checked like href, so images must exist too.
        std::vector<std::string> links = valuesOf(attributes, "href");
        for (const auto& source : valuesOf(attributes, "src")) {
            links.push_back(source);
        }
        for (const auto& link : links) {
            if (isWebAddress(link)) {
                // Only this one outside address is allowed, and web links are not counted toward
                // the minimum below.
                EXPECT_EQ(link, "https://tasklane.example.org/") << page;
                continue;
            }
            // An empty link ends the whole test at once.
            ASSERT_FALSE(link.empty()) << page;
            // The link is split at the first '#': "a.htm#b" gives file a.htm and anchor b, and
            // "#top" gives an empty file, which means the page itself.
            const auto hash = link.find('#');
            const std::string file = hash == std::string::npos ? link : link.substr(0, hash);
            const std::string anchor = hash == std::string::npos ? "" : link.substr(hash + 1);
            const std::string target = file.empty() ? page : file;
            // No '/' anywhere, so a target can neither leave the help folder nor point into a
            // subfolder.
            EXPECT_EQ(target.find('/'), std::string::npos) << page << ": " << link;
            EXPECT_TRUE(fs::is_regular_file(helpFolder + target)) << page << ": " << link;
            if (!anchor.empty()) {
                const auto found = ids.find(target);
                // The anchor must be an id exactly once on the target page. A target with no ids
                // is absent from the map, and the check fails.
                EXPECT_TRUE(found != ids.end() && found->second.count(anchor) == 1)
                    << page << ": " << link;
            }
            ++checked;
        }
        // At least the bar of links at the top and the way back to the contents.
        EXPECT_GE(checked, 5) << page;
    }
}

TEST(HelpLinks, TheContentsLinkEveryPageAndSection) {
    const auto links = valuesOf(attributesOf(readFile(helpFolder + "index.html")), "href");
    const std::set<std::string> linked(links.begin(), links.end());
    for (const auto& page : pages) {
        EXPECT_EQ(linked.count(page), 1u) << page;
        // The sections are the second-level headings.
        const std::string html = readFile(helpFolder + page);
        std::size_t at = 0;
        int sections = 0;
        // Only headings written exactly as <h2 id=" with a double quote count as sections; other
        // spellings are not seen.
        while ((at = html.find("<h2 id=\"", at)) != std::string::npos) {
            // 8 is the length of <h2 id="; the id runs to the next double quote.
            at += 8;
            const std::string id = html.substr(at, html.find('"', at) - at);
            // The contents page's own sections need no link, and at has already moved past the
            // heading, so the loop still advances.
            if (page == "index.html") {
                continue;
            }
            // For example, a heading <h2 id="run"> on tasklanestatus.htm needs the link
            // tasklanestatus.htm#run in index.html.
            EXPECT_EQ(linked.count(page + "#" + id), 1u) << page << "#" << id;
            ++sections;
        }
        if (page == "createbatchfiles.htm" || page == "tasklanestatus.htm") {
            EXPECT_GE(sections, 10) << page;
        }
    }
}

TEST(HelpLinks, TheStatusPageDescribesEveryCommand) {
    const std::string html = readFile(helpFolder + "tasklanestatus.htm");
    // at throws if the page has no ids at all, which fails the test.
    const auto ids = idsByPage().at("tasklanestatus.htm");
    for (const auto& id : {"run", "copy", "rename", "makedir", "delete", "deltree", "endprocess",
                           "killprocess", "texttoclipboard"}) {
        EXPECT_EQ(ids.count(id), 1u) << id;
    }
    for (const auto& text : {"Running ",
                             "Copying ",
                             "Renaming ",
                             "Creating Directory ",
                             "Deleting file(s) ",
                             "Deleting directory ",
                             "Ending Process ",
                             "Killing Process ",
                             "Copying text ",
                             "Halting execution for ",
                             "%yyyy%",
                             "%yy%",
                             "%mm%",
                             "%mmm%",
                             "%ddd%",
                             "%dd%",
                             "%hh%",
                             "%nn%",
                             "%ss%",
                             "%1%",
                             "%programfiles%",
                             "Tasklane 3.0",
                             "Tasklane.ini"}) {
        // Searched in the raw HTML with case and trailing blank included, so "Running " needs a
        // space after the word.
        EXPECT_NE(html.find(text), std::string::npos) << text;
    }
}
