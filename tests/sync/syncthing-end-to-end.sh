#!/bin/bash
# Two machines share one folder through the real sync engine: two Syncthing instances on the
# loopback interface, each with its own home, its own settings and its own Vesmar writing under a
# different machine name. Once they have synced, vesmar-report --all-machines on each side must
# equal the sum of the two machines' own reports, no conflict copy may exist, and no byte of one
# machine's folder may differ from what that machine wrote.
#   syncthing-end-to-end.sh SYNC_DAY_WRITER VESMAR_REPORT
set -euo pipefail
writer=$1
report=$2
command -v syncthing >/dev/null || { echo "syncthing is not installed"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

for side in a b; do
  mkdir -p "$work/$side/sync" "$work/$side/log" "$work/$side/config/vesmar"
  syncthing generate --home="$work/$side/st" --no-default-folder >/dev/null 2>&1
  printf '[sync]\nfolder = %s\n' "$work/$side/sync" >"$work/$side/config/vesmar/vesmar.conf"
done
port_a=$(free_port); port_b=$(free_port); gui_a=$(free_port); gui_b=$(free_port)

# Loopback only: no discovery, relays, NAT, upgrades or usage reports; each knows the other and
# shares one folder with it.
configure() {  # side, own listen port, own gui port, peer side, peer port
  python3 - "$work" "$@" <<'PY'
import sys, xml.etree.ElementTree as ET
work, side, port, gui, peer, peer_port = sys.argv[1:]
def device_id(s):
    return ET.parse(f"{work}/{s}/st/config.xml").getroot().find("device").get("id")
path = f"{work}/{side}/st/config.xml"
tree = ET.parse(path)
root = tree.getroot()
options = root.find("options")
for old in options.findall("listenAddress"):
    options.remove(old)
ET.SubElement(options, "listenAddress").text = f"tcp://127.0.0.1:{port}"
for name, value in [("globalAnnounceEnabled", "false"), ("localAnnounceEnabled", "false"),
                    ("relaysEnabled", "false"), ("natEnabled", "false"),
                    ("crashReportingEnabled", "false"), ("autoUpgradeIntervalH", "0"),
                    ("urAccepted", "-1"), ("startBrowser", "false")]:
    element = options.find(name)
    if element is None:
        element = ET.SubElement(options, name)
    element.text = value
root.find("gui").find("address").text = f"127.0.0.1:{gui}"
peer_device = ET.SubElement(root, "device", id=device_id(peer), name=peer,
                            compression="metadata", introducer="false")
ET.SubElement(peer_device, "address").text = f"tcp://127.0.0.1:{peer_port}"
folder = ET.Element("folder", id="vesmar-sync", label="vesmar-sync", path=f"{work}/{side}/sync",
                    type="sendreceive", rescanIntervalS="2", fsWatcherEnabled="true",
                    fsWatcherDelayS="1")
for s in ("a", "b"):
    ET.SubElement(folder, "device", id=device_id(s))
root.insert(0, folder)
tree.write(path)
PY
}
configure a "$port_a" "$gui_a" b "$port_b"
configure b "$port_b" "$gui_b" a "$port_a"
for side in a b; do
  STNOUPGRADE=1 syncthing serve --home="$work/$side/st" --no-browser --no-restart \
    >"$work/$side/syncthing.log" 2>&1 &
  pids+=($!)
done

# Each machine records its days and writes its own folder, as the program does after a save.
write_side() {  # side, machine name, seed
  "$writer" "$work/$1/log" "$work/$1/sync" "$work/$1/config/vesmar/machine.ini" "$2" "$3"
}
name_a=$(write_side a desk 1)
name_b=$(write_side b laptop 2)
[ "$name_a" = desk ] && [ "$name_b" = laptop ] || { echo "machine names: $name_a $name_b"; exit 1; }

# What each machine wrote, before the engine touched anything.
fingerprint() {  # folder: every file but the engine's own, with its checksum
  (cd "$1" && find . -type f ! -name '.*' ! -path './.st*' -print0 | sort -z |
    xargs -0 -r sha256sum)
}
fingerprint "$work/a/sync/Vesmar/desk" >"$work/desk.sums"
fingerprint "$work/b/sync/Vesmar/laptop" >"$work/laptop.sums"
[ -s "$work/desk.sums" ] && [ -s "$work/laptop.sums" ] || { echo "nothing written"; exit 1; }

# Both sides hold both machines' folders, byte for byte as written. 90 s: two engines meeting,
# scanning and exchanging on a loaded two-core machine.
synced() {
  for side in a b; do
    for machine in desk laptop; do
      [ -d "$work/$side/sync/Vesmar/$machine" ] || return 1
      cmp -s <(fingerprint "$work/$side/sync/Vesmar/$machine") "$work/$machine.sums" || return 1
    done
  done
}
deadline=$((SECONDS + 90))
until synced; do
  if ((SECONDS > deadline)); then
    echo "the two Syncthing instances did not exchange the machine folders within 90 s"
    for side in a b; do echo "== $side"; tail -20 "$work/$side/syncthing.log"; ls -R "$work/$side/sync"; done
    exit 1
  fi
  sleep 1
done

if find "$work/a/sync" "$work/b/sync" -name '*sync-conflict*' | grep -q .; then
  echo "a conflict copy was made:"; find "$work/a/sync" "$work/b/sync" -name '*sync-conflict*'
  exit 1
fi

run_report() {  # side, arguments...
  local side=$1; shift
  XDG_CONFIG_HOME="$work/$side/config" HOME="$work/$side" "$report" --log-dir "$work/$side/log" \
    --format json "$@" 7days
}
run_report a >"$work/own-a.json"
run_report b >"$work/own-b.json"
for side in a b; do
  run_report "$side" --all-machines >"$work/all-$side.json" 2>"$work/all-$side.err"
  if [ -s "$work/all-$side.err" ]; then echo "stderr on $side:"; cat "$work/all-$side.err"; exit 1; fi
done
python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
load = lambda name: json.load(open(f"{work}/{name}.json"))
own = [load("own-a"), load("own-b")]
for side in "ab":
    every = load(f"all-{side}")
    assert sorted(every["machines"]) == ["desk", "laptop"], every["machines"]
    for table in ("caption", "filename"):
        expected = {}
        for report in own:
            for entry in report[table]["entries"]:
                expected[entry["key"]] = expected.get(entry["key"], 0) + entry["seconds"]
        got = {entry["key"]: entry["seconds"] for entry in every[table]["entries"]}
        assert got == expected, (side, table, got, expected)
        assert every[table]["totalSeconds"] == sum(expected.values())
        assert all(r[table]["totalSeconds"] > 0 for r in own)
print("both sides add up both machines")
PY
