// Both builds of Vesmar's GNOME Shell extension under gjs, against a stand-in for the Shell's
// display and windows, on a private session bus: what each sends on enable, on a focus change,
// on a title change, for a dialog, for a huge title, through GetFocus and on disable. The 45
// build cannot run in the GNOME Shell 43 of the end-to-end test, so this is where its module
// form is loaded and run.
//
// usage: dbus-run-session -- gjs -m gnome-extension-test.js BUILD_43_DIR BUILD_45_DIR
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import System from 'system';

const [dir43, dir45] = System.programArgs;
let failures = 0;

function check(condition, what) {
    if (!condition) {
        failures++;
        printerr(`FAIL: ${what}`);
    }
}

class FakeSignals {
    constructor() {
        this._handlers = new Map();
        this._next = 1;
    }

    connect(name, callback) {
        const id = this._next++;
        this._handlers.set(id, {name, callback});
        return id;
    }

    disconnect(id) {
        if (!this._handlers.delete(id)) throw new Error(`no handler ${id}`);
    }

    emit(name) {
        for (const {name: wanted, callback} of [...this._handlers.values()]) {
            if (wanted === name) callback(this);
        }
    }

    handlerCount() {
        return this._handlers.size;
    }
}

class FakeWindow extends FakeSignals {
    constructor(id, title, wmClass, pid, owner = null) {
        super();
        Object.assign(this, {id, title, wmClass, pid, owner});
    }

    get_id() { return this.id; }
    get_stable_sequence() { return this.id; }
    get_title() { return this.title; }
    get_wm_class() { return this.wmClass; }
    get_pid() { return this.pid; }
    get_transient_for() { return this.owner; }
}

// The 45 build imports the Shell's Extension class, which only the Shell has; a stand-in with
// the same constructor takes its place in a copy.
function loadBuild45() {
    const copy = GLib.dir_make_tmp('vesmar-ext45-XXXXXX');
    const [, text] = GLib.file_get_contents(`${dir45}/extension.js`);
    const source = new TextDecoder().decode(text).replace(
        'resource:///org/gnome/shell/extensions/extension.js', './extension-stand-in.js');
    GLib.file_set_contents(`${copy}/extension.js`, source);
    GLib.file_set_contents(`${copy}/extension-stand-in.js`,
        'export class Extension { constructor(metadata) { this.metadata = metadata; } }\n');
    return import(`file://${copy}/extension.js`).then(module => new module.default({}));
}

function loadBuild43() {
    imports.searchPath.unshift(dir43);
    return Promise.resolve(imports.extension.init());
}

async function exercise(name, extension) {
    const display = new FakeSignals();
    display.focus_window = null;
    globalThis.global = {display};

    const bus = Gio.DBus.session;
    const received = [];
    const subscription = bus.signal_subscribe(null, 'org.vesmar.FocusedWindow1', 'FocusChanged',
        '/org/vesmar/FocusedWindow', null, Gio.DBusSignalFlags.NONE,
        (connection, sender, path, iface, signal, parameters) => {
            received.push(parameters.deepUnpack());
        });
    const waitFor = count => {
        const context = GLib.MainContext.default();
        const deadline = GLib.get_monotonic_time() + 5 * 1000 * 1000;
        while (received.length < count && GLib.get_monotonic_time() < deadline)
            context.iteration(false);
        check(received.length === count,
            `${name}: expected ${count} signals, got ${received.length}`);
        return received[count - 1] ?? [];
    };
    // Asked on the same connection, so the reply needs the main loop to turn meanwhile.
    const getFocus = () => {
        let result = null;
        bus.call(bus.get_unique_name(), '/org/vesmar/FocusedWindow', 'org.vesmar.FocusedWindow1',
            'GetFocus', null, new GLib.VariantType('(ttssi)'), Gio.DBusCallFlags.NONE, 2000, null,
            (connection, task) => {
                try {
                    result = {state: connection.call_finish(task).deepUnpack()};
                } catch (e) {
                    result = {error: e};
                }
            });
        while (result === null) GLib.MainContext.default().iteration(true);
        if (result.error) throw result.error;
        return result.state;
    };
    const same = (state, window, title, wmClass, pid) =>
        state[1] === window && state[2] === title && state[3] === wmClass && state[4] === pid;

    extension.enable();
    check(same(waitFor(1), 0, '', '', 0), `${name}: nothing focused at first`);

    const editor = new FakeWindow(7, 'Ünïcødé 한글 native', 'org.gnome.TextEditor', 4242);
    display.focus_window = editor;
    display.emit('notify::focus-window');
    check(same(waitFor(2), 7, 'Ünïcødé 한글 native', 'org.gnome.TextEditor', 4242),
        `${name}: the focused window`);

    editor.title = 'renamed';
    editor.emit('notify::title');
    check(same(waitFor(3), 7, 'renamed', 'org.gnome.TextEditor', 4242),
        `${name}: a title change`);

    const dialog = new FakeWindow(8, 'Save As', 'org.gnome.TextEditor', 4242, editor);
    display.focus_window = dialog;
    display.emit('notify::focus-window');
    check(same(waitFor(4), 7, 'renamed', 'org.gnome.TextEditor', 4242),
        `${name}: a dialog credits its main window`);

    const huge = new FakeWindow(9, `${'x'.repeat(1023)}\u{1F600}${'y'.repeat(1 << 20)}`, null, -1);
    display.focus_window = huge;
    display.emit('notify::focus-window');
    const cut = waitFor(5);
    check(cut[1] === 9 && cut[2] === 'x'.repeat(1023) && cut[3] === '' && cut[4] === 0,
        `${name}: a huge title is cut before the bus, never inside a surrogate pair`);
    check(editor.handlerCount() === 0, `${name}: lets go of the window it no longer credits`);

    const reply = getFocus();
    check(same(reply, 9, 'x'.repeat(1023), '', 0), `${name}: GetFocus gives the state`);
    const serials = [...received.map(state => state[0]), reply[0]];
    check(serials.every((serial, i) => i === 0 || serial > serials[i - 1]),
        `${name}: serials grow (${serials})`);

    extension.disable();
    check(same(waitFor(6), 0, '', '', 0), `${name}: disabling says nothing is focused`);
    check(waitFor(6)[0] > reply[0], `${name}: the last serial is the newest`);
    check(huge.handlerCount() === 0 && display.handlerCount() === 0,
        `${name}: disabling disconnects everything`);
    let unexported = false;
    try {
        getFocus();
    } catch (e) {
        unexported = true;
    }
    check(unexported, `${name}: disabling takes the object off the bus`);
    bus.signal_unsubscribe(subscription);
}

await exercise('43 build', await loadBuild43());
await exercise('45 build', await loadBuild45());
print(failures === 0 ? 'PASS' : `${failures} failures`);
System.exit(failures === 0 ? 0 : 1);
