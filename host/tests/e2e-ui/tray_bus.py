"""The tray icon as a desktop's panel sees it: the host's StatusNotifier item and its menu over
D-Bus (gdbus), on the session bus of `env` (the calling process's own when None)."""
import os
import re
import subprocess


def gdbus(*arguments, env=None):
    return subprocess.run(["gdbus", "call", "--session", "--timeout", "5", *arguments], capture_output=True,
                          text=True, timeout=30, env=None if env is None else {**os.environ, **env}).stdout


def bus_names_of(pid, env=None):
    names = re.findall(r"'(:[0-9.]+)'", gdbus("--dest", "org.freedesktop.DBus", "--object-path",
                                              "/org/freedesktop/DBus", "--method",
                                              "org.freedesktop.DBus.ListNames", env=env))
    owned = []
    for name in names:
        answer = gdbus("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                       "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", name, env=env)
        if re.search(rf"\b{pid}\b", answer):
            owned.append(name)
    return owned


def find_tray(pid, env=None):
    """The host's connection that exports the tray item, with the item's and its menu's paths."""
    base = "/org/ayatana/NotificationItem"
    for name in bus_names_of(pid, env):
        xml = gdbus("--dest", name, "--object-path", base, "--method",
                    "org.freedesktop.DBus.Introspectable.Introspect", env=env)
        children = re.findall(r'node name=\\?"([^"\\]+)', xml)
        if children:
            item = f"{base}/{children[0]}"
            return name, item, f"{item}/Menu"
    return None, None, None


def menu_entries(name, menu, env=None):
    layout = gdbus("--dest", name, "--object-path", menu, "--method",
                   "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]", env=env)
    entries = []
    for ident, props in re.findall(r"\((\d+), \{([^{}]*)\}, (?:@av )?\[\]\)", layout):
        label = re.search(r"'label': <'([^']*)'>", props)
        entries.append({
            "id": int(ident),
            "label": label.group(1) if label else None,
            "enabled": "'enabled': <false>" not in props,
            "separator": "'type': <'separator'>" in props,
        })
    return entries


def click_entry(name, menu, ident, env=None):
    gdbus("--dest", name, "--object-path", menu, "--method", "com.canonical.dbusmenu.Event",
          str(ident), "clicked", "<''>", "0", env=env)
