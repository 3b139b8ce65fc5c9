#!/usr/bin/env python3
"""Drives Debian's Firefox ESR, headless, with the Quillory add-on, for the browser connection's scenarios.

    firefox_drive.py start DIR XPI URL   a fresh profile in DIR/profile, HOME=DIR/home (where the host's
                                         manifest is looked up: DIR/home/.mozilla/native-messaging-hosts);
                                         Firefox started headless with Marionette on a port of its own,
                                         left running; prints what the add-on's installs gave, then opens URL
    firefox_drive.py shortcut DIR        presses the command's shortcut (Alt+Shift+Q) in the browser window
    firefox_drive.py button DIR          clicks the toolbar button, as the browser does on a click
    firefox_drive.py result DIR [SECONDS] waits for the answer that the action shows on its button and prints
                                         {"ok": ..., "message": ...}
    firefox_drive.py open DIR URL        opens URL in the tab
    firefox_drive.py quit DIR            Marionette:Quit; Firefox killed when it has not ended within 30 s
                                         (at once when Marionette does not answer)
    firefox_drive.py kill DIR            kills what is left of Firefox (its process group)

Each command but kill is one Marionette session and prints one JSON line. The shortcut and the button
both run the add-on's addToQuillory(), which ends by showing the host's answer: the button's title is
the message (badge "!") on a refusal, "Add to Quillory" (no badge) on any other answer (page added, or
already there; that message goes only to a notification). So before each action the title is set to a
mark of the test's own, and "result" waits until it has changed. Firefox keeps the background of an
add-on in a process of its own, which Marionette cannot reach, so addToQuillory() itself cannot be
called from here; the shortcut and the button are what a user has. Reaching the browser's own side
(the chrome context) needs Firefox started with -remote-allow-system-access.
"""
import json
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "browsers"))
from marionette import QUIET_PREFS, Marionette, MarionetteError, free_port, write_user_js  # noqa: E402

ADDON = "quillory@korvath.com"
PENDING = "Quillory test: waiting for the answer"
START_TIMEOUT = 60  # seconds for Firefox to listen on its Marionette port
QUIT_TIMEOUT = 10

# Chrome-context scripts. The add-on's action as the browser holds it for the front window.
ACTION = """
const { ExtensionParent } = ChromeUtils.importESModule("resource://gre/modules/ExtensionParent.sys.mjs");
const policy = WebExtensionPolicy.getByID(arguments[0]);
if (!policy) throw new Error("the add-on is not installed");
const browserAction = ExtensionParent.apiManager.global.browserActionFor(policy.extension);
const win = Services.wm.getMostRecentWindow("navigator:browser");
const tab = win.gBrowser.selectedTab;
"""
ARM = ACTION + "browserAction.action.setProperty(null, 'title', arguments[1]); return true;"
CLICK = ACTION + "browserAction.triggerAction(win); return true;"
READ = ACTION + """return {title: browserAction.action.getProperty(tab, "title"),
                           badge: browserAction.action.getProperty(tab, "badgeText")};"""
SHORTCUT = ACTION + """
const key = [...(policy.extension.shortcuts.keysetsMap.get(win)?.children ?? [])][0];
return key ? {key: key.getAttribute("key"), modifiers: key.getAttribute("modifiers")} : null;
"""
SET_PREF = "Services.prefs.setBoolPref(arguments[0], arguments[1]); return true;"

PREFS = dict(
    QUIET_PREFS,
    # The add-on's background is an event page, stopped after this long without events (30 s unless
    # set). Short here, so that the scenario shows that the open port to the host keeps it running.
    **{"extensions.background.idle.timeout": 2000},
)


def say(value):
    print(json.dumps(value), flush=True)


def state(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return int(f.read())


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    try:  # a child of this process that has ended but was not reaped yet
        return os.waitpid(pid, os.WNOHANG) == (0, 0)
    except ChildProcessError:
        return True


def session(folder, pid=None, timeout=START_TIMEOUT):
    pid = pid or state(folder, "firefox.pid")
    marionette = Marionette(state(folder, "marionette.port"), timeout, lambda: alive(pid))
    marionette.command("WebDriver:NewSession", {"capabilities": {}})
    return marionette


def chrome(marionette, script, *args):
    marionette.command("Marionette:SetContext", {"value": "chrome"})
    return marionette.value("WebDriver:ExecuteScript", {"script": script, "args": list(args)})


def install(marionette, xpi, temporary):
    """The add-on's id, or the reason why Firefox refused it."""
    try:
        return True, marionette.value("Addon:Install", {"path": xpi, "temporary": temporary})
    except MarionetteError as e:
        return False, str(e)


def start(folder, xpi, url):
    profile, home = os.path.join(folder, "profile"), os.path.join(folder, "home")
    os.makedirs(profile, exist_ok=True)
    os.makedirs(home, exist_ok=True)
    port = free_port()
    write_user_js(os.path.join(profile, "user.js"), dict(PREFS, **{"marionette.port": port}))
    env = dict(os.environ, HOME=home, MOZ_HEADLESS="1", MOZ_CRASHREPORTER_DISABLE="1")
    env.pop("XDG_CONFIG_HOME", None)  # ~/.mozilla of this HOME, not another folder's
    with open(os.path.join(folder, "firefox.log"), "ab") as log:
        process = subprocess.Popen(
            ["firefox-esr", "--headless", "--no-remote", "--marionette", "-remote-allow-system-access",
             "--profile", profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env, start_new_session=True)
    with open(os.path.join(folder, "firefox.pid"), "w", encoding="utf-8") as f:
        f.write(str(process.pid))
    with open(os.path.join(folder, "marionette.port"), "w", encoding="utf-8") as f:
        f.write(str(port))
    marionette = session(folder, process.pid)
    report = {}
    # The packed add-on is unsigned: a lasting install is refused while signatures are required, and
    # taken once they are not (ESR, Developer Edition, Nightly); a temporary one is taken either way.
    report["signed_only"] = install(marionette, xpi, False)
    chrome(marionette, SET_PREF, "xpinstall.signatures.required", False)
    installed, answer = install(marionette, xpi, False)
    report["unsigned_allowed"] = [installed, answer]
    if installed:
        marionette.command("Addon:Uninstall", {"id": answer})
    chrome(marionette, SET_PREF, "xpinstall.signatures.required", True)
    report["temporary"] = install(marionette, xpi, True)
    report["shortcut"] = chrome(marionette, SHORTCUT, ADDON) if report["temporary"][0] else None
    marionette.command("Marionette:SetContext", {"value": "content"})
    marionette.command("WebDriver:Navigate", {"url": url})
    report["title"] = marionette.value("WebDriver:GetTitle")
    report["pid"] = process.pid
    marionette.close()
    say(report)


def arm(marionette):
    chrome(marionette, ARM, ADDON, PENDING)


def shortcut(folder):
    marionette = session(folder)
    arm(marionette)
    keys = [{"type": "keyDown", "value": "\ue00a"}, {"type": "keyDown", "value": "\ue008"},
            {"type": "keyDown", "value": "Q"}, {"type": "keyUp", "value": "Q"},
            {"type": "keyUp", "value": "\ue008"}, {"type": "keyUp", "value": "\ue00a"}]
    marionette.command("WebDriver:PerformActions", {"actions": [{"type": "key", "id": "keyboard", "actions": keys}]})
    marionette.command("WebDriver:ReleaseActions")
    marionette.close()
    say({"pressed": "Alt+Shift+Q"})


def button(folder):
    marionette = session(folder)
    arm(marionette)
    chrome(marionette, CLICK, ADDON)
    marionette.close()
    say({"clicked": True})


def result(folder, seconds):
    marionette = session(folder)
    end = time.monotonic() + seconds
    while True:
        shown = chrome(marionette, READ, ADDON)
        if shown["title"] != PENDING:
            break
        if time.monotonic() > end:
            marionette.close()
            say({"error": f"no answer within {seconds:.0f} s"})
            return 1
        time.sleep(0.1)
    marionette.close()
    say({"ok": shown["badge"] == "", "message": shown["title"]})
    return 0


def open_page(folder, url):
    marionette = session(folder)
    marionette.command("WebDriver:Navigate", {"url": url})
    say({"opened": url, "title": marionette.value("WebDriver:GetTitle")})
    marionette.close()


def kill(folder):
    try:
        pid = state(folder, "firefox.pid")
    except (OSError, ValueError):
        return
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def quit_firefox(folder):
    pid = state(folder, "firefox.pid")
    asked = False
    try:
        marionette = session(folder, pid, QUIT_TIMEOUT)
        try:
            marionette.command("Marionette:Quit", {"flags": ["eAttemptQuit"]})
        except (ConnectionError, MarionetteError):
            pass  # it may close the connection before it answers
        asked = True
        marionette.close()
    except (OSError, MarionetteError):
        pass  # no Marionette to ask: killed below
    end = time.monotonic() + (30 if asked else 0)
    while alive(pid) and time.monotonic() < end:
        time.sleep(0.1)
    ended = not alive(pid)
    kill(folder)
    say({"ended": ended})
    return 0 if ended else 1


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    command, folder = argv[1], os.path.abspath(argv[2])
    try:
        if command == "start" and len(argv) == 5:
            start(folder, os.path.abspath(argv[3]), argv[4])
        elif command == "shortcut":
            shortcut(folder)
        elif command == "button":
            button(folder)
        elif command == "result":
            return result(folder, float(argv[3]) if len(argv) > 3 else 30)
        elif command == "open" and len(argv) == 4:
            open_page(folder, argv[3])
        elif command == "quit":
            return quit_firefox(folder)
        elif command == "kill":
            kill(folder)
        else:
            sys.exit(__doc__)
    except (OSError, MarionetteError) as e:
        say({"error": f"{type(e).__name__}: {e}"})
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
