// Lets Vesmar's end-to-end test drive a headless GNOME Shell 43: the Shell starts in the
// overview, where no window has the focus, and org.gnome.Shell.Eval is refused, so the test asks
// this extension to leave the overview and to give a window the focus.
'use strict';

const {Gio, GLib} = imports.gi;
const Main = imports.ui.main;

const HELPER_INTERFACE = `<node>
  <interface name="org.vesmar.TestHelper1">
    <method name="HideOverview">
      <arg type="b" direction="out" name="hidden"/>
    </method>
    <method name="Activate">
      <arg type="s" direction="in" name="titlePart"/>
      <arg type="b" direction="out" name="found"/>
    </method>
    <method name="FocusedTitle">
      <arg type="s" direction="out" name="title"/>
    </method>
    <method name="Getenv">
      <arg type="s" direction="in" name="name"/>
      <arg type="s" direction="out" name="value"/>
    </method>
    <method name="Titles">
      <arg type="as" direction="out" name="titles"/>
    </method>
  </interface>
</node>`;

class TestHelper {
    enable() {
        this._dbus = Gio.DBusExportedObject.wrapJSObject(HELPER_INTERFACE, this);
        this._dbus.export(Gio.DBus.session, '/org/vesmar/TestHelper');
    }

    disable() {
        this._dbus.unexport();
        this._dbus = null;
    }

    // True once the overview is gone and the startup animation over; until then a window that
    // shows may be given the focus later, when the overview leaves.
    HideOverview() {
        Main.overview.hide();
        return !Main.overview.visible && !Main.layoutManager._startingUp;
    }

    Activate(titlePart) {
        const window = this._windows().find(w => (w.get_title() ?? '').includes(titlePart));
        if (!window) return false;
        Main.activateWindow(window);
        return true;
    }

    FocusedTitle() {
        return global.display.focus_window?.get_title() ?? '';
    }

    Getenv(name) {
        return GLib.getenv(name) ?? '';
    }

    Titles() {
        return this._windows().map(w => w.get_title() ?? '');
    }

    _windows() {
        return global.get_window_actors().map(actor => actor.meta_window);
    }
}

// eslint-disable-next-line no-unused-vars
function init() {
    return new TestHelper();
}
