#include "gui/toolkitplatform.h"

#include "platform/displayprobe.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

#include <optional>

namespace {

// The platforms the user names, else those Qt itself tries on this system, in its order.
QStringList platformsToTry() {
    const QString named = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!named.isEmpty()) {
        return named.split(';', Qt::SkipEmptyParts);
    }
    QStringList platforms;
    for (const std::string& platform : platform::defaultToolkitPlatforms()) {
        platforms << QString::fromStdString(platform);
    }
    return platforms;
}

QStringList platformKeysOf(const QJsonObject& metaData) {
    QStringList keys;
    if (!metaData.value("IID").toString().contains("QPlatformIntegrationFactoryInterface")) {
        return keys;
    }
    for (const QJsonValue& key : metaData.value("MetaData").toObject().value("Keys").toArray()) {
        keys << key.toString();
    }
    return keys;
}

// The folders Qt looks for platform plugins in.
QStringList pluginFolders() {
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty()) {
        folders << own;
    }
    for (const QString& path : QCoreApplication::libraryPaths()) {
        folders << path + "/platforms";
    }
    return folders;
}

// The names of the installed platform plugins, read from their metadata without loading them.
QStringList installedPlatforms() {
    QStringList keys;
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) {
        keys << platformKeysOf(plugin.metaData());
    }
    for (const QString& folder : pluginFolders()) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            keys << platformKeysOf(QPluginLoader(file.absoluteFilePath()).metaData());
        }
    }
    return keys;
}

// A plugin is usually in a file named after its platform; reading that one file's metadata
// answers without reading those of every installed plugin.
bool installedUnderItsOwnName(const QString& platform) {
    for (const QString& folder : pluginFolders()) {
        const QString file = folder + "/libq" + platform + ".so";
        if (QFileInfo::exists(file) && platformKeysOf(QPluginLoader(file).metaData())
                                           .contains(platform, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool ToolkitPlatformCanStart() {
    std::optional<QStringList> installed; // read when a platform is not found under its name
    const auto isInstalled = [&installed](const QString& platform) {
        if (installedUnderItsOwnName(platform)) {
            return true;
        }
        if (!installed) {
            installed = installedPlatforms();
        }
        return installed->contains(platform, Qt::CaseInsensitive);
    };
    for (const QString& entry : platformsToTry()) {
        // "name:option=value,..." passes options to the platform.
        const QString platform = entry.section(':', 0, 0).trimmed().toLower();
        if (isInstalled(platform) &&
            platform::toolkitPlatformDisplayAnswers(platform.toStdString())) {
            return true;
        }
    }
    return false;
}
