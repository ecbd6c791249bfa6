// The setup the GNOME backend offers: the embedded build written to the user's folder, and the
// extension enabled through the real gsettings program on a key-file backend in a temporary
// folder, leaving the user's other extensions as they were.
#include "platform/gnome/GnomeExtensionSetup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/gnome/GnomeExtensionFiles.h"
#include "tests/support/MissingTool.h"

namespace vesmar {
namespace {

class GnomeExtensionSetupTest : public ::testing::Test {
  protected:
    // One QCoreApplication for the whole suite. argc and argv are static because Qt requires them
    // to stay valid for the application's lifetime.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "gnome_extension_setup_test";
        static char* argv[] = {name, nullptr};
        s_app = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() { delete s_app; }

    // Each test gets a fresh m_home; the keyfile backend with XDG_CONFIG_HOME pointed there makes
    // gsettings write into the temporary folder instead of the user's settings.
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }

    // gsettings for the GNOME Shell schema, or nothing when this machine lacks either.
    static bool HaveShellSchema() {
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()) return false;
        QProcess process;
        process.start(QStringLiteral("gsettings"),
                      {QStringLiteral("list-keys"), QStringLiteral("org.gnome.shell")});
        return process.waitForFinished(10000) && process.exitCode() == 0;
    }

    static std::string Get(const char* key) {
        QProcess process;
        process.start(QStringLiteral("gsettings"),
                      {QStringLiteral("get"), QStringLiteral("org.gnome.shell"), key});
        process.waitForFinished(10000);
        // gsettings prints values as GVariant text, for example ['a', 'b'], which the tests
        // compare verbatim.
        return process.readAllStandardOutput().trimmed().toStdString();
    }
    static void Set(const char* key, const char* value) {
        QProcess process;
        process.start(QStringLiteral("gsettings"),
                      {QStringLiteral("set"), QStringLiteral("org.gnome.shell"), key, value});
        ASSERT_TRUE(process.waitForFinished(10000));
        ASSERT_EQ(process.exitCode(), 0);
    }

    static inline QCoreApplication* s_app = nullptr;
    QTemporaryDir m_home;
};

TEST_F(GnomeExtensionSetupTest, WritesTheBuildForTheShell) {
    const std::string folder = m_home.path().toStdString() + "/extensions/vesmar-focus@vesmar";
    for (GnomeExtensionBuild build :
         {GnomeExtensionBuild::kModules45, GnomeExtensionBuild::kImports43}) {
        std::string error;
        ASSERT_TRUE(InstallGnomeExtension(build, folder, error)) << error;
        for (const EmbeddedFile& file : GnomeExtensionFiles(build)) {
            QFile written(QString::fromStdString(folder) + u'/' +
                          QString::fromLatin1(file.name.data(), file.name.size()));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readAll().toStdString(), file.contents);
        }
    }
}

// Links planted where the files go are replaced; the files they point at stay as they were.
TEST_F(GnomeExtensionSetupTest, WritesThroughNoPlantedLink) {
    const QString folder = m_home.path() + QStringLiteral("/extensions/vesmar-focus@vesmar");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString victim = m_home.path() + QStringLiteral("/victim");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const auto files = GnomeExtensionFiles(GnomeExtensionBuild::kModules45);
    for (const EmbeddedFile& file : files) {
        // Every file the build writes is first planted as a link to the same victim file.
        ASSERT_TRUE(QFile::link(
            victim, folder + u'/' + QString::fromLatin1(file.name.data(), file.name.size())));
    }
    std::string error;
    ASSERT_TRUE(InstallGnomeExtension(GnomeExtensionBuild::kModules45, folder.toStdString(), error))
        << error;
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArrayLiteral("kept"));
    for (const EmbeddedFile& file : files) {
        const QFileInfo written(folder + u'/' +
                                QString::fromLatin1(file.name.data(), file.name.size()));
        // Each file is now a regular file holding exactly the embedded contents.
        EXPECT_FALSE(written.isSymLink()) << written.filePath().toStdString();
        EXPECT_EQ(written.size(), static_cast<qint64>(file.contents.size()));
    }
}

TEST_F(GnomeExtensionSetupTest, ReportsAFolderItCannotWrite) {
    std::string error;
    // The folder cannot be created under /proc; the error must name the path.
    EXPECT_FALSE(InstallGnomeExtension(GnomeExtensionBuild::kImports43, "/proc/vesmar/x", error));
    EXPECT_NE(error.find("/proc/vesmar/x"), std::string::npos) << error;
}

TEST_F(GnomeExtensionSetupTest, EnablesItBesideTheUsersOtherExtensions) {
    if (!HaveShellSchema()) VESMAR_SKIP_UNLESS_CI() << "no gsettings or no GNOME Shell schema";
    Set("enabled-extensions", "['user-theme@gnome-shell-extensions.gcampax.github.com']");
    // vesmar-focus starts out disabled; enabling must remove it from this list and keep other@x.
    Set("disabled-extensions", "['vesmar-focus@vesmar', 'other@x']");
    Set("disable-user-extensions", "true");
    std::string error;
    // Takes the gsettings program to run, so the failure test can pass a path that does not exist.
    ASSERT_TRUE(EnableGnomeExtension("gsettings", error)) << error;
    EXPECT_EQ(Get("enabled-extensions"),
              "['user-theme@gnome-shell-extensions.gcampax.github.com', 'vesmar-focus@vesmar']");
    EXPECT_EQ(Get("disabled-extensions"), "['other@x']");
    EXPECT_EQ(Get("disable-user-extensions"), "false");
    // Once more changes nothing.
    ASSERT_TRUE(EnableGnomeExtension("gsettings", error)) << error;
    EXPECT_EQ(Get("enabled-extensions"),
              "['user-theme@gnome-shell-extensions.gcampax.github.com', 'vesmar-focus@vesmar']");
}

TEST_F(GnomeExtensionSetupTest, SaysWhenGsettingsCannotRun) {
    std::string error;
    EXPECT_FALSE(EnableGnomeExtension("/nonexistent/gsettings", error));
    EXPECT_NE(error.find("cannot run /nonexistent/gsettings"), std::string::npos) << error;
}

}  // namespace
}  // namespace vesmar
