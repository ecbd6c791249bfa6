// KWin script that Vesmar loads into the running KWin: it reports the active window to Vesmar on
// the session bus when it starts, on every activation and on every caption change of the active
// window. Vesmar writes a copy of this file with the placeholders below filled in for one run;
// the token lets it ignore a copy left behind by an earlier run.
// Works with the names of Plasma 5 (activeClient, clientActivated) and Plasma 6 (activeWindow,
// windowActivated). Everything is sent as strings so the D-Bus signature never depends on how
// the script engine happens to store a number.
var service = "@VESMAR_SERVICE@";
var path = "@VESMAR_PATH@";
var iface = "@VESMAR_INTERFACE@";
var token = "@VESMAR_TOKEN@";
// Vesmar keeps 511 UTF-16 units of a caption; a longer one need not cross the bus.
var maxCaptionUnits = 511;
var watched = null;

function captionOf(window) {
    var caption = window.caption === undefined || window.caption === null ? "" : String(window.caption);
    // A D-Bus string cannot hold a zero; the caption ends there, as an X11 title does.
    var zero = caption.indexOf("\u0000");
    if (zero >= 0) caption = caption.substring(0, zero);
    return caption.substring(0, maxCaptionUnits);
}

function countOf(value) {
    var number = Number(value);
    return isFinite(number) && number > 0 ? String(Math.floor(number)) : "0";
}

function report(window) {
    if (!window) {
        callDBus(service, path, iface, "ActiveWindow", token, "", "0", "0", "");
        return;
    }
    var id = window.internalId === undefined || window.internalId === null ? "" : String(window.internalId);
    callDBus(service, path, iface, "ActiveWindow", token, captionOf(window), countOf(window.pid),
             countOf(window.windowId), id);
}

function onCaptionChanged() {
    if (watched) report(watched);
}

function watch(window) {
    if (watched) {
        try {
            watched.captionChanged.disconnect(onCaptionChanged);
        } catch (error) {
            // The window is already gone.
        }
    }
    watched = window ? window : null;
    if (watched) watched.captionChanged.connect(onCaptionChanged);
    report(watched);
}

if (workspace.windowActivated !== undefined) {
    workspace.windowActivated.connect(watch);
    watch(workspace.activeWindow);
} else {
    workspace.clientActivated.connect(watch);
    watch(workspace.activeClient);
}
