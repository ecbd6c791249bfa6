// One script in the running KWin, driven over D-Bus: load it from a file under a plugin name,
// start it, and unload it again. Plasma 5 and Plasma 6 put the started script's object at
// different paths; both are tried.
//
// KWin numbers a new script by how many scripts it holds, so after another script was unloaded
// the new number can be one still in use: KWin then cannot offer the new script's object on the
// bus, and "run" on that path would reach the other script. Such a number is never run; the script
// is loaded again under the next plugin name instead, which gets a higher number.
#pragma once

#include <QDBusConnection>
#include <QSet>
#include <QString>
#include <QStringList>
#include <string>

namespace vesmar {

inline constexpr char kKWinService[] = "org.kde.KWin";

class KWinScripting {
  public:
    // bus must stay connected while this exists. loadWaitMs bounds how long one load waits for
    // KWin to let go of an earlier script of the same plugin name.
    KWinScripting(QDBusConnection bus, QString pluginName, int loadWaitMs = 3000);

    // Unloads the copies a run that crashed left behind, loads file and runs it. False with why
    // set when KWin refuses.
    bool Start(const QString& file, std::string& why);
    // Unloads every copy Start loaded; harmless when none is loaded.
    void Stop();

    // The object path of the running script ("/Scripting/Script3" on Plasma 6, "/3" on
    // Plasma 5); empty before Start succeeds.
    const QString& scriptObject() const { return m_scriptObject; }

  private:
    // The plugin names a run may load the script under, the first one first.
    QStringList PluginNames() const;
    // The script's id, or -1 with why set.
    int Load(const QString& file, const QString& plugin, std::string& why);
    void Unload(const QString& plugin);
    bool IsLoaded(const QString& plugin);
    // The script objects KWin offers now, by path.
    QSet<QString> ScriptObjectsInUse();

    QDBusConnection m_bus;
    QString m_pluginName;
    int m_loadWaitMs;
    QStringList m_loaded;
    QString m_scriptObject;
};

}  // namespace vesmar
