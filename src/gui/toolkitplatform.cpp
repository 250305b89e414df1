#include "gui/toolkitplatform.h"

#include "platform/displayprobe.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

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

// The names of the installed platform plugins, read from their metadata without loading them.
QStringList installedPlatforms() {
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty()) {
        folders << own;
    }
    for (const QString& path : QCoreApplication::libraryPaths()) {
        folders << path + "/platforms";
    }
    QStringList keys;
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) {
        keys << platformKeysOf(plugin.metaData());
    }
    for (const QString& folder : folders) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            keys << platformKeysOf(QPluginLoader(file.absoluteFilePath()).metaData());
        }
    }
    return keys;
}

} // namespace

bool ToolkitPlatformCanStart() {
    const QStringList installed = installedPlatforms();
    for (const QString& entry : platformsToTry()) {
        // "name:option=value,..." passes options to the platform.
        const QString platform = entry.section(':', 0, 0).trimmed().toLower();
        if (installed.contains(platform, Qt::CaseInsensitive) &&
            platform::toolkitPlatformDisplayAnswers(platform.toStdString())) {
            return true;
        }
    }
    return false;
}
