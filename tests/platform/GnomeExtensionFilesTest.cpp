// The two builds embedded in the program: each in the module system of its Shells, both around
// the same shared part, each declaring the Shells it serves.
#include "platform/gnome/GnomeExtensionFiles.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesmar {
namespace {

// An absent file yields an empty view, so it shows up as failed content checks rather than a
// crash.
std::string_view File(GnomeExtensionBuild build, std::string_view name) {
    for (const EmbeddedFile& file : GnomeExtensionFiles(build)) {
        if (file.name == name) return file.contents;
    }
    return {};
}

// A parse error is reported as a test failure, and the object returned is then empty.
QJsonObject Metadata(GnomeExtensionBuild build) {
    const std::string_view text = File(build, "metadata.json");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

QStringList ShellVersions(GnomeExtensionBuild build) {
    QStringList versions;
    // Non-string entries would become empty strings and then fail ShellMajorVersion below.
    for (const QJsonValue& value : Metadata(build).value("shell-version").toArray()) {
        versions << value.toString();
    }
    return versions;
}

bool Has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

TEST(GnomeExtensionFilesTest, EachBuildSpeaksItsShellsModuleSystem) {
    const std::string_view old = File(GnomeExtensionBuild::kImports43, "extension.js");
    EXPECT_TRUE(Has(old, "imports.gi"));
    EXPECT_TRUE(Has(old, "function init()"));
    EXPECT_FALSE(Has(old, "import Gio"));
    EXPECT_FALSE(Has(old, "export "));

    const std::string_view modules = File(GnomeExtensionBuild::kModules45, "extension.js");
    EXPECT_TRUE(Has(modules, "import Gio from 'gi://Gio'"));
    EXPECT_TRUE(Has(modules, "export default class"));
    EXPECT_FALSE(Has(modules, "imports.gi"));
    EXPECT_FALSE(Has(modules, "function init()"));

    // Both builds carry the same class and D-Bus interface name, and no "@VESMAR" marker is left
    // in either.
    for (std::string_view build : {old, modules}) {
        EXPECT_TRUE(Has(build, "class VesmarFocusExporter"));
        EXPECT_TRUE(Has(build, "org.vesmar.FocusedWindow1"));
        EXPECT_FALSE(Has(build, "@VESMAR"));
    }
}

TEST(GnomeExtensionFilesTest, MetadataDeclaresTheShellsOfEachBuild) {
    for (GnomeExtensionBuild build :
         {GnomeExtensionBuild::kImports43, GnomeExtensionBuild::kModules45}) {
        const QJsonObject metadata = Metadata(build);
        EXPECT_EQ(metadata.value("uuid").toString().toStdString(), kGnomeExtensionUuid);
        EXPECT_EQ(metadata.value("version").toInt(), kGnomeExtensionVersion);
        // Every declared version must map back to this same build, so metadata and build choice
        // agree; for example "44" gives 44, which BuildForShell maps to kImports43.
        for (const QString& version : ShellVersions(build)) {
            const std::optional<int> major = ShellMajorVersion(version.toStdString());
            ASSERT_TRUE(major) << version.toStdString();
            EXPECT_EQ(BuildForShell(*major), build) << version.toStdString();
        }
    }
    EXPECT_EQ(ShellVersions(GnomeExtensionBuild::kImports43), QStringList({"43", "44"}));
    EXPECT_EQ(ShellVersions(GnomeExtensionBuild::kModules45),
              QStringList({"45", "46", "47", "48", "49"}));
}

}  // namespace
}  // namespace vesmar
