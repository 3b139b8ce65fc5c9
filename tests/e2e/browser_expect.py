#!/usr/bin/env python3
"""What the import of today's browsers must give, read from the browsers' own files independently of the
vault: the bookmarks of a Chromium Bookmarks file and of a Firefox places.sqlite, each with its innermost
folder as the group (the roots are none), and a check of the vault's rows against them.

  browser_expect.py count chrome FILE | firefox FILE
  browser_expect.py new HELD_FILE chrome FILE | firefox FILE
      prints how many of the file's bookmarks an import adds and how many the vault holds already (by
      address, letter case aside), the addresses held being those in HELD_FILE, which it then extends
  browser_expect.py check ROWS_FILE (chrome FILE | firefox FILE)...
ROWS_FILE holds qldriver's list-rows of the main list (address, description, user, password, group).
"""
import json
import sqlite3
import sys


def chrome(path):
    with open(path, encoding="utf-8") as f:
        roots = json.load(f)["roots"]
    out = []

    def walk(node, group):
        for child in node.get("children", []):
            if child.get("type") == "url" and child.get("url"):
                out.append((child["url"], child.get("name", ""), group))
            elif child.get("type") == "folder":
                walk(child, child.get("name", ""))

    for root in ("bookmark_bar", "other", "synced"):
        if root in roots:
            walk(roots[root], "")
    return out


def firefox(path):
    db = sqlite3.connect(path)
    items = {row[0]: row for row in db.execute("SELECT id, type, fk, parent, title, guid FROM moz_bookmarks")}
    urls = dict(db.execute("SELECT id, url FROM moz_places"))
    root = [i for i, r in items.items() if r[5] == "root________" or r[3] == 0]
    top = set(root) | {i for i, r in items.items() if r[3] in root}
    tags = {i for i, r in items.items() if r[5] == "tags________"}
    out = []
    for i, (_, kind, fk, parent, title, _) in sorted(items.items(), key=lambda kv: (kv[1][3], kv[0])):
        url = urls.get(fk) or ""
        if kind != 1 or not url or url.startswith("place:"):
            continue
        if parent in tags or (parent in items and items[parent][3] in tags):
            continue
        group = "" if parent in top else (items[parent][4] or "")
        out.append((url, title or "", group))
    return out


def shown(text):
    """The bytes of text as qldriver prints them: \\xNN for each byte outside printable ASCII."""
    return "".join(chr(b) if 0x20 <= b < 0x7F or b in (9, 10) else "\\x%02X" % b for b in text.encode("utf-8"))


def sources(args):
    out = []
    for kind, path in zip(args[0::2], args[1::2]):
        out.append({"chrome": chrome, "firefox": firefox}[kind](path))
    return out


def main():
    if sys.argv[1] == "count":
        print(len(sources(sys.argv[2:])[0]))
        return 0
    if sys.argv[1] == "new":
        with open(sys.argv[2], encoding="utf-8") as f:
            held = {line for line in f.read().split("\n") if line}
        links = sources(sys.argv[3:])[0]
        added = 0
        for url, _, _ in links:
            if url.lower() not in held:
                held.add(url.lower())
                added += 1
        with open(sys.argv[2], "w", encoding="utf-8") as f:
            f.write("\n".join(sorted(held)) + "\n")
        print(added, len(links) - added)
        return 0
    with open(sys.argv[2], encoding="utf-8") as f:
        rows = [line.split("\t") for line in f.read().split("\n") if line]
    in_vault = {}
    for cells in rows:
        in_vault.setdefault(cells[0].lower(), set()).add((cells[1], cells[4] if len(cells) > 4 else ""))
    wanted = {}
    for links in sources(sys.argv[3:]):
        for url, name, group in links:
            wanted.setdefault(shown(url).lower(), set()).add((shown(name), shown(group)))
    bad = 0
    for url, pairs in wanted.items():
        got = in_vault.get(url, set())
        if not got & pairs:
            print("missing or wrong: %s %s (vault has %s)" % (url, sorted(pairs), sorted(got)))
            bad += 1
    print("%d addresses checked, %d wrong" % (len(wanted), bad))
    return 1 if bad else 0


sys.exit(main())
