// The KWin script itself, run in Qt's JavaScript engine (the one KWin runs scripts in) against a
// stand-in workspace with the Plasma 5 names and one with the Plasma 6 names. KWin drops a script
// that throws without a word, so this shows the script runs and what it sends on each event.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJSEngine>
#include <QString>

#include "platform/kde/KWinWindowSystem.h"

namespace vesmar {
namespace {

// Signals as KWin exposes them to scripts: connect, and disconnect that throws when the slot is
// not connected.
constexpr char kStandIn[] = R"js(
function Signal() { this.slots = []; }
Signal.prototype.connect = function (slot) { this.slots.push(slot); };
Signal.prototype.disconnect = function (slot) {
    var i = this.slots.indexOf(slot);
    if (i < 0) throw new Error("not connected");
    this.slots.splice(i, 1);
};
Signal.prototype.emit = function () {
    var args = arguments;
    this.slots.slice().forEach(function (slot) { slot.apply(null, args); });
};
var calls = [];
function callDBus() {
    var args = Array.prototype.slice.call(arguments);
    // Only the values the script sends after the address.
    calls.push(args.slice(4).join("|"));
}
function makeWindow(caption, pid, windowId, id) {
    return { caption: caption, pid: pid, windowId: windowId, internalId: id,
             captionChanged: new Signal() };
}
// A native window (no X11 id: 0 on Plasma 5, no such property on Plasma 6) and an X11 one.
var native = makeWindow("Ünïcødé 한글", 2964, plasma6 ? undefined : 0, "{n}");
var x11 = makeWindow("X window", 0, 4194304, "{x}");
var workspace = plasma6 ? { activeWindow: native, windowActivated: new Signal() }
                        : { activeClient: native, clientActivated: new Signal() };
var activated = plasma6 ? workspace.windowActivated : workspace.clientActivated;
)js";

// Events after the start, each followed by what the script must have sent by then.
constexpr char kEvents[] = R"js(
var seen = [calls.slice()];
activated.emit(x11); seen.push(calls.slice());
x11.caption = "renamed"; x11.captionChanged.emit(); seen.push(calls.slice());
native.captionChanged.emit(); seen.push(calls.slice());  // no longer watched: nothing
activated.emit(null); seen.push(calls.slice());
var odd = makeWindow("cut\u0000hidden", 12.0, NaN, "{o}");
activated.emit(odd); seen.push(calls.slice());
var huge = makeWindow(new Array(100001).join("a"), -5, 7, "{h}");
activated.emit(huge);
)js";

class KWinScriptTest : public ::testing::TestWithParam<bool> {};

TEST_P(KWinScriptTest, ReportsAtStartOnActivationAndOnCaptionChange) {
    const bool plasma6 = GetParam();
    int argc = 1;
    char name[] = "kwin_script_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QJSEngine engine;
    engine.globalObject().setProperty(QStringLiteral("plasma6"), plasma6);
    ASSERT_FALSE(engine.evaluate(QString::fromUtf8(kStandIn)).isError());

    const QJSValue started = engine.evaluate(KWinWindowSystem::ScriptText(QStringLiteral("T")));
    ASSERT_FALSE(started.isError()) << started.toString().toStdString();
    const QJSValue events = engine.evaluate(QString::fromUtf8(kEvents));
    ASSERT_FALSE(events.isError()) << events.toString().toStdString();

    const QStringList expected = {
        QStringLiteral("T|Ünïcødé 한글|2964|0|{n}"),
        QStringLiteral("T|X window|0|4194304|{x}"),
        QStringLiteral("T|renamed|0|4194304|{x}"),
        QStringLiteral("T||0|0|"),
        QStringLiteral("T|cut|12|0|{o}"),
    };
    const int callsAfterStep[] = {1, 2, 3, 3, 4, 5};
    const QJSValue seen = engine.globalObject().property(QStringLiteral("seen"));
    for (int step = 0; step < 6; ++step) {
        const QStringList calls = seen.property(step).toVariant().toStringList();
        EXPECT_EQ(calls, expected.mid(0, callsAfterStep[step])) << "step " << step;
    }
    // The 100,000-unit caption leaves the script cut to what Vesmar keeps.
    const QString last = engine.evaluate(QStringLiteral("calls[calls.length - 1]")).toString();
    EXPECT_EQ(last, QStringLiteral("T|") + QString(int(kMaxCaptionUnits), QLatin1Char('a')) +
                        QStringLiteral("|0|7|{h}"));
}

INSTANTIATE_TEST_SUITE_P(Plasma, KWinScriptTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Plasma6" : "Plasma5"; });

}  // namespace
}  // namespace vesmar
