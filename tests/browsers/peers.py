#!/usr/bin/env python3
"""Runs the real browsers headless and keeps what they wrote, for the readers' tests.

    peers.py OUTDIR [--bookmark-file-tool TOOL] [--only chromium|firefox|anybrowser ...]

  chromium    Chromium with its own user data folder and the test extension (extension/), which makes
              the bookmarks of extension/fixture.json through chrome.bookmarks; ended with SIGTERM (a
              clean shutdown) once its Bookmarks file holds them all.
                  OUTDIR/chromium/Bookmarks, OUTDIR/chromium/Local State
  firefox     Firefox on a fresh profile that imports the same bookmarks from a bookmark file at its
              first start (user.js: browser.places.importBookmarksHTML, browser.bookmarks.file); once
              they are in its database, places.sqlite and then places.sqlite-wal are copied while it
              runs (the WAL non-empty), then it quits through Marionette's Marionette:Quit.
                  OUTDIR/firefox-running/places.sqlite(-wal), OUTDIR/firefox/places.sqlite
  anybrowser  (with --bookmark-file-tool) the vault's bookmark file for any browser, written by TOOL
              from the bookmarks below, imported by Firefox on a fresh profile and read back from its
              places.sqlite: every bookmark there with its title in its folder, no secret in the file.
                  OUTDIR/anybrowser/bookmarks.html, OUTDIR/anybrowser/places.sqlite

The runs go side by side. OUTDIR/<run>.status says "ok", or "absent: ..." where the browser is not
installed (the readers' tests then skip). Exit status 0 when every run that could run passed.
Only the standard library; nothing is downloaded.
"""
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from marionette import QUIET_PREFS, Marionette, free_port, write_user_js  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
EXTENSION = os.path.join(HERE, "extension")
FIXTURE = os.path.join(EXTENSION, "fixture.json")
TIMEOUT = float(os.environ.get("QL_BROWSER_TIMEOUT", "180"))  # seconds for each wait; the machine may be busy

# The vault's bookmarks for the file for any browser: address, description, user name, password, group.
VAULT_BOOKMARKS = [
    ("https://plain.example/", "Without a group", "alice", "s3cret-one", ""),
    ("https://default.example/", "Default group", "bob", "s3cret-two", "<Default>"),
    ("https://work.example/a?x=1&y=2", "Work & \"play\" <b>", "carol", "s3cret-three", "Work"),
    ("https://news.example/", "Caf\u00e9 \u2615 news", "", "", "News & Views"),
    ("https://work.example/b", "Second of Work", "dave", "s3cret-four", "Work"),
    ("https://tags.example/", "<Tags> in a name", "", "", "R&D <lab>"),
]


class Absent(Exception):
    """The browser is not installed here."""


def log(run, text):
    print(f"[{run}] {text}", flush=True)


def program(*names):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    raise Absent("none of " + ", ".join(names) + " is installed")


def wait_for(what, check, timeout=TIMEOUT, process=None):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = check()
        if result:
            return result
        if process is not None and process.poll() is not None:
            raise RuntimeError(f"the browser ended (status {process.returncode}) before {what}")
        time.sleep(0.25)
    raise RuntimeError(f"timed out after {timeout:.0f} s waiting for {what}")


def fixture_links():
    """(root, url, title, folder path) of every link in the fixture."""
    with open(FIXTURE, encoding="utf-8") as f:
        tree = json.load(f)
    links = []

    def walk(root, nodes, path):
        for node in nodes:
            if "children" in node:
                walk(root, node["children"], path + [node["title"]])
            else:
                links.append((root, node["url"], node["title"], path))

    walk("bookmark_bar", tree["bookmark_bar"], [])
    walk("other", tree["other"], [])
    return tree, links


def stop(process, how=signal.SIGTERM, timeout=60):
    if process.poll() is None:
        process.send_signal(how)
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise RuntimeError("the browser did not end within a minute of " + how.name)


# ---------------------------------------------------------------------------------------------- Chromium

def run_chromium(out):
    chromium = program("chromium", "chromium-browser", "google-chrome")
    _, links = fixture_links()
    wanted = {url for _, url, _, _ in links}
    with tempfile.TemporaryDirectory(prefix="ql-chromium-") as data:
        args = [chromium, "--headless=new", f"--user-data-dir={data}", f"--load-extension={EXTENSION}",
                "--disable-features=DisableLoadExtensionCommandLineSwitch", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run", "--password-store=basic",
                "--disable-gpu", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox
        bookmarks = os.path.join(data, "Default", "Bookmarks")

        def written():
            try:
                with open(bookmarks, encoding="utf-8") as f:
                    text = f.read()
                return wanted <= set(urls_of(json.loads(text)["roots"]))
            except (OSError, ValueError, KeyError):
                return False

        with open(os.path.join(out, "chromium.log"), "wb") as errors:
            process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=errors, stderr=errors)
            try:
                wait_for("its Bookmarks file to hold the extension's bookmarks", written, process=process)
            finally:
                stop(process)  # SIGTERM: Chromium shuts down cleanly and writes Local State
        target = os.path.join(out, "chromium")
        os.makedirs(target, exist_ok=True)
        for name in ("Bookmarks", "Local State"):
            shutil.copyfile(os.path.join(data, "Default", name) if name == "Bookmarks" else os.path.join(data, name),
                            os.path.join(target, name))
    with open(os.path.join(target, "Local State"), encoding="utf-8") as f:
        if "Default" not in json.load(f).get("profile", {}).get("info_cache", {}):
            raise RuntimeError("Local State names no profile \"Default\"")
    log("chromium", f"{len(wanted)} bookmarks made by the extension")


def urls_of(node):
    if isinstance(node, dict):
        if node.get("type") == "url":
            yield node.get("url")
        for child in node.get("children", []) if "children" in node else node.values():
            yield from urls_of(child)
    elif isinstance(node, list):
        for child in node:
            yield from urls_of(child)


# ----------------------------------------------------------------------------------------------- Firefox

def places_links(database):
    """(url, title, folder title, folder guid) of every bookmark, read from a copy of the database and
    its WAL (Firefox holds the files; SQLite needs to write beside the copy)."""
    with tempfile.TemporaryDirectory(prefix="ql-places-") as copy:
        for suffix in ("", "-wal"):
            if os.path.exists(database + suffix):
                shutil.copyfile(database + suffix, os.path.join(copy, "places.sqlite" + suffix))
        if not os.path.exists(os.path.join(copy, "places.sqlite")):
            return []
        db = sqlite3.connect(os.path.join(copy, "places.sqlite"))
        try:
            return db.execute("SELECT p.url, b.title, f.title, f.guid FROM moz_bookmarks b"
                              " JOIN moz_places p ON p.id = b.fk JOIN moz_bookmarks f ON f.id = b.parent"
                              " WHERE b.type = 1").fetchall()
        except sqlite3.Error:
            return []  # not made yet, or caught halfway
        finally:
            db.close()


class Firefox:
    """Firefox headless on a fresh profile that imports a bookmark file at its first start."""

    def __init__(self, run, out, bookmark_file):
        self.run = run
        self.program = program("firefox-esr", "firefox")
        self.profile = tempfile.mkdtemp(prefix=f"ql-{run}-")
        self.port = free_port()
        prefs = {
            **QUIET_PREFS,
            "browser.places.importBookmarksHTML": True,
            "browser.bookmarks.file": bookmark_file,
            "marionette.port": self.port,
        }
        write_user_js(os.path.join(self.profile, "user.js"), prefs)
        self.log = open(os.path.join(out, f"{run}.log"), "wb")
        env = dict(os.environ, MOZ_HEADLESS="1", MOZ_CRASHREPORTER_DISABLE="1")
        env["HOME"] = self.profile  # nothing of this run in the real home folder
        self.process = subprocess.Popen(
            [self.program, "--headless", "--no-remote", "--marionette", "--profile", self.profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log, env=env)
        self.places = os.path.join(self.profile, "places.sqlite")

    def wait_for_bookmarks(self, urls):
        urls = set(urls)
        wait_for("the bookmark file's import into places.sqlite",
                 lambda: urls <= {row[0] for row in places_links(self.places)}, process=self.process)

    def quit(self):
        """Marionette:Quit, the clean end that writes everything back into places.sqlite."""
        marionette = Marionette(self.port, TIMEOUT)
        try:
            marionette.command("WebDriver:NewSession", {"capabilities": {}})
            marionette.command("Marionette:Quit", {"flags": ["eAttemptQuit"]})
        finally:
            marionette.close()
        self.process.wait(TIMEOUT)
        if self.process.returncode != 0:
            raise RuntimeError(f"Firefox ended with status {self.process.returncode} after Marionette:Quit")

    def close(self):
        if self.process.poll() is None:
            stop(self.process, signal.SIGKILL)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def html_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def fixture_as_bookmark_file(path):
    """The fixture as the bookmark file Firefox imports: the bar as its toolbar folder, the rest in the menu."""
    tree, _ = fixture_links()
    lines = ["<!DOCTYPE NETSCAPE-Bookmark-file-1>",
             '<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">',
             "<TITLE>Bookmarks</TITLE>", "<H1>Bookmarks Menu</H1>", "<DL><p>"]

    def put(nodes, depth):
        pad = "    " * depth
        for node in nodes:
            if "children" in node:
                lines.append(f"{pad}<DT><H3>{html_escape(node['title'])}</H3>")
                lines.append(f"{pad}<DL><p>")
                put(node["children"], depth + 1)
                lines.append(f"{pad}</DL><p>")
            else:
                lines.append(f'{pad}<DT><A HREF="{html_escape(node["url"])}">{html_escape(node["title"])}</A>')

    lines.append('    <DT><H3 PERSONAL_TOOLBAR_FOLDER="true">Bookmarks Toolbar</H3>')
    lines.append("    <DL><p>")
    put(tree["bookmark_bar"], 2)
    lines.append("    </DL><p>")
    put(tree["other"], 1)
    lines.append("</DL><p>")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def run_firefox(out):
    _, links = fixture_links()
    source = os.path.join(out, "firefox-fixture.html")
    fixture_as_bookmark_file(source)
    firefox = Firefox("firefox", out, source)
    try:
        firefox.wait_for_bookmarks(url for _, url, _, _ in links)
        # Copied as the vault copies it: the database, then its WAL, Firefox still running.
        running = os.path.join(out, "firefox-running")
        os.makedirs(running, exist_ok=True)
        shutil.copyfile(firefox.places, os.path.join(running, "places.sqlite"))
        shutil.copyfile(firefox.places + "-wal", os.path.join(running, "places.sqlite-wal"))
        wal = os.path.getsize(os.path.join(running, "places.sqlite-wal"))
        if wal == 0:
            raise RuntimeError("the running Firefox's places.sqlite-wal is empty")
        firefox.quit()
        quit_copy = os.path.join(out, "firefox")
        os.makedirs(quit_copy, exist_ok=True)
        shutil.copyfile(firefox.places, os.path.join(quit_copy, "places.sqlite"))
        if os.path.exists(firefox.places + "-wal") and os.path.getsize(firefox.places + "-wal") > 0:
            raise RuntimeError("places.sqlite-wal is not empty after Marionette:Quit")
    finally:
        firefox.close()
    log("firefox", f"{len(links)} bookmarks imported; the running copy's WAL held {wal} bytes")


# ----------------------------------------------------------------------------------- file for any browser

def run_anybrowser(out, tool):
    target = os.path.join(out, "anybrowser")
    os.makedirs(target, exist_ok=True)
    html = os.path.join(target, "bookmarks.html")
    rows = "".join("\t".join(b) + "\n" for b in VAULT_BOOKMARKS)
    subprocess.run([tool, html], input=rows.encode(), check=True)
    with open(html, "rb") as f:
        written = f.read()
    for _, _, user, password, _ in VAULT_BOOKMARKS:
        for secret in (user, password):
            if secret and secret.encode() in written:
                raise RuntimeError(f"the file holds the secret {secret!r}")
    firefox = Firefox("anybrowser", out, html)
    try:
        firefox.wait_for_bookmarks(b[0] for b in VAULT_BOOKMARKS)
        firefox.quit()
        shutil.copyfile(firefox.places, os.path.join(target, "places.sqlite"))
    finally:
        firefox.close()
    found = places_links(os.path.join(target, "places.sqlite"))
    faults = []
    for url, title, _, _, group in VAULT_BOOKMARKS:
        grouped = group.strip() != "" and group != "<Default>"
        rows = [r for r in found if r[0] == url]
        if len(rows) != 1:
            faults.append(f"{url}: {len(rows)} bookmarks of it in Firefox")
            continue
        _, got_title, folder, folder_guid = rows[0]
        if got_title != title:
            faults.append(f"{url}: the title {got_title!r}, not {title!r}")
        if grouped and folder != group:
            faults.append(f"{url}: in the folder {folder!r}, not {group!r}")
        if not grouped and folder_guid != "menu________":
            faults.append(f"{url}: in the folder {folder!r}, not at the top of the bookmarks menu")
    if faults:
        raise RuntimeError("Firefox imported the file for any browser otherwise:\n  " + "\n  ".join(faults))
    log("anybrowser", f"all {len(VAULT_BOOKMARKS)} bookmarks imported by Firefox with their titles and folders")


# -------------------------------------------------------------------------------------------------- main

def main(argv):
    args = argv[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    out = os.path.abspath(args.pop(0))
    tool = None
    only = []
    while args:
        option = args.pop(0)
        if option == "--bookmark-file-tool" and args:
            tool = os.path.abspath(args.pop(0))
        elif option == "--only" and args:
            only.append(args.pop(0))
        else:
            print(f"peers.py: unknown argument {option}", file=sys.stderr)
            return 2
    os.makedirs(out, exist_ok=True)
    runs = {"chromium": lambda: run_chromium(out), "firefox": lambda: run_firefox(out)}
    if tool:
        runs["anybrowser"] = lambda: run_anybrowser(out, tool)
    if only:
        runs = {name: run for name, run in runs.items() if name in only}
    results = {}

    def attempt(name, run):
        status = os.path.join(out, name + ".status")
        if os.path.exists(status):
            os.remove(status)
        started = time.monotonic()
        try:
            run()
            results[name] = "ok"
        except Absent as e:
            results[name] = f"absent: {e}"
        except Exception as e:  # reported, and the run fails
            traceback.print_exc()
            results[name] = f"failed: {e}"
        log(name, f"{results[name]} ({time.monotonic() - started:.1f} s)")
        with open(status, "w", encoding="utf-8") as f:
            f.write(results[name] + "\n")

    threads = [threading.Thread(target=attempt, args=item) for item in runs.items()]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return 1 if any(r.startswith("failed") for r in results.values()) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
