// The window that has the focus, exported on the session bus for Vesmar, the time tracker.
//
// This part is shared by both builds of the extension. It imports nothing: GNOME Shell 43 and 44
// load extensions through `imports`, 45 and later as ES modules, and one file cannot be both, so
// each build's extension.js is its own header (binding Gio and GLib), this text, and its own way
// of handing the Shell an extension object.
//
// Vesmar reads the state once with GetFocus and afterwards only listens to FocusChanged, which is
// sent on every change of the focused window and of its title. The state is the window that is
// credited: the focused window, or for a dialog the main window it belongs to (the top of its
// transient-for chain), its title, its WM_CLASS (the app_id on Wayland) and its process id.

const VESMAR_FOCUS_PATH = '/org/vesmar/FocusedWindow';
const VESMAR_FOCUS_INTERFACE = `<node>
  <interface name="org.vesmar.FocusedWindow1">
    <method name="GetFocus">
      <arg type="t" direction="out" name="serial"/>
      <arg type="t" direction="out" name="window"/>
      <arg type="s" direction="out" name="title"/>
      <arg type="s" direction="out" name="wmClass"/>
      <arg type="i" direction="out" name="pid"/>
    </method>
    <signal name="FocusChanged">
      <arg type="t" name="serial"/>
      <arg type="t" name="window"/>
      <arg type="s" name="title"/>
      <arg type="s" name="wmClass"/>
      <arg type="i" name="pid"/>
    </signal>
  </interface>
</node>`;

// Vesmar keeps 511 units of a title; a little more leaves it room to see that a title was cut,
// and a window that sets a title of a megabyte costs nothing on the bus.
const VESMAR_MAX_TITLE_UNITS = 1024;
const VESMAR_MAX_CLASS_UNITS = 260;
// A real transient-for chain is two or three windows deep.
const VESMAR_MAX_CLIMB = 32;

// Every state sent carries a serial that only grows for as long as this Shell runs, even across
// disable and enable (the screen lock disables extensions), so Vesmar can drop a signal that
// arrives after a newer reply.
let vesmarLastSerial = 0;

function vesmarNextSerial() {
    vesmarLastSerial = Math.max(vesmarLastSerial + 1, GLib.get_monotonic_time());
    return vesmarLastSerial;
}

// At most max UTF-16 units, never ending in half of a surrogate pair.
function vesmarCut(text, max) {
    if (typeof text !== 'string') return '';
    if (text.length <= max) return text;
    let end = max;
    const last = text.charCodeAt(end - 1);
    if (last >= 0xd800 && last <= 0xdbff) end -= 1;
    return text.substring(0, end);
}

function vesmarTopWindow(window) {
    let top = window;
    for (let i = 0; top && i < VESMAR_MAX_CLIMB; ++i) {
        const owner = top.get_transient_for();
        if (!owner || owner === window) break;
        top = owner;
    }
    return top;
}

function vesmarWindowId(window) {
    // get_id() is unique for the life of the Shell; the stable sequence is the fallback.
    const id = typeof window.get_id === 'function' ? Number(window.get_id()) : 0;
    return id > 0 && Number.isSafeInteger(id) ? id : window.get_stable_sequence() + 1;
}

var VesmarFocusExporter = class VesmarFocusExporter {
    constructor() {
        this._dbus = null;
        this._display = null;
        this._focusHandler = 0;
        this._window = null;
        this._windowHandlers = [];
    }

    enable() {
        this._display = global.display;
        this._dbus = Gio.DBusExportedObject.wrapJSObject(VESMAR_FOCUS_INTERFACE, this);
        this._dbus.export(Gio.DBus.session, VESMAR_FOCUS_PATH);
        this._focusHandler = this._display.connect('notify::focus-window', () => this._update());
        this._update();
    }

    disable() {
        if (this._focusHandler) this._display.disconnect(this._focusHandler);
        this._focusHandler = 0;
        this._watch(null);
        // Nothing is credited while the extension is off (the screen lock turns it off).
        this._emit([vesmarNextSerial(), 0, '', '', 0]);
        this._dbus.unexport();
        this._dbus = null;
        this._display = null;
    }

    GetFocusAsync(params, invocation) {
        invocation.return_value(new GLib.Variant('(ttssi)', this._state()));
    }

    _state() {
        const window = this._window;
        if (!window) return [vesmarNextSerial(), 0, '', '', 0];
        const pid = window.get_pid();
        return [
            vesmarNextSerial(),
            vesmarWindowId(window),
            vesmarCut(window.get_title(), VESMAR_MAX_TITLE_UNITS),
            vesmarCut(window.get_wm_class(), VESMAR_MAX_CLASS_UNITS),
            Number.isInteger(pid) && pid > 0 ? pid : 0,
        ];
    }

    _update() {
        this._watch(vesmarTopWindow(this._display.focus_window));
        this._emit(this._state());
    }

    // Follows the title of the credited window, and lets go of it once it is gone.
    _watch(window) {
        if (window === this._window) return;
        for (const id of this._windowHandlers) this._window.disconnect(id);
        this._windowHandlers = [];
        this._window = window;
        if (!window) return;
        this._windowHandlers.push(window.connect('notify::title', () => this._emit(this._state())));
        this._windowHandlers.push(window.connect('unmanaged', () => {
            this._watch(null);
            this._update();
        }));
    }

    _emit(state) {
        if (!this._dbus) return;
        this._dbus.emit_signal('FocusChanged', new GLib.Variant('(ttssi)', state));
    }
};
