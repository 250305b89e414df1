#pragma once
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

// The widget, action or timer of a window that carries this object name, found as the tests find
// every part of a window: by name, not through the window's members. A missing one fails the
// test with its name (GoogleTest reports the exception) instead of crashing it.
template <typename T> T* named(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::runtime_error(std::string("no ") + T::staticMetaObject.className() +
                                 " named \"" + name + "\" in \"" +
                                 window.objectName().toStdString() + "\"");
    }
    return found;
}
