// One script in the running KWin, driven over D-Bus: load it from a file under a plugin name,
// start it, and unload it again. Plasma 5 and Plasma 6 put the started script's object at
// different paths; both are tried.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <string>

namespace vesmar {

inline constexpr char kKWinService[] = "org.kde.KWin";

class KWinScripting {
  public:
    // bus must stay connected while this exists. loadWaitMs bounds how long Start waits for KWin
    // to let go of an earlier script of the same plugin name.
    KWinScripting(QDBusConnection bus, QString pluginName, int loadWaitMs = 3000);

    // Unloads a script of this plugin name left behind by a run that crashed, loads file and
    // runs it. False with why set when KWin refuses.
    bool Start(const QString& file, std::string& why);
    // Unloads the script by its plugin name; harmless when it is not loaded.
    void Stop();

    // The object path of the running script ("/Scripting/Script3" on Plasma 6, "/3" on
    // Plasma 5); empty before Start succeeds.
    const QString& scriptObject() const { return m_scriptObject; }

    // Where the script with this id may live, in the order they are tried.
    static QStringList ScriptObjectPaths(int id);

  private:
    QDBusConnection m_bus;
    QString m_pluginName;
    int m_loadWaitMs;
    QString m_scriptObject;
};

}  // namespace vesmar
