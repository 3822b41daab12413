#!/usr/bin/env python3
"""Reads the SVG risk map that `quorvane-cli map` writes with Python's xml.etree: every drawn
risk's group holds its title (full name and value, as `show --json` gives them) and its
rectangle, subrisks' areas are in proportion to value x weight, names are escaped, and a failed
write leaves the old file.

usage: map_with_python.py QUORVANE_CLI CORPORATE_PROFILE BOARD_PROFILE
"""
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def run(cli, *arguments):
    return subprocess.run([cli, *arguments], capture_output=True, text=True, timeout=60)


def risks_by_name(risk, found):
    found[risk["FullName"]] = risk
    for subrisk in risk["Subrisks"]:
        risks_by_name(subrisk, found)
    return found


def groups(element):
    return [child for child in element if child.tag == SVG + "g" and child.get("class") == "risk"]


def area(group):
    rect = group.find(SVG + "rect")
    return float(rect.get("width")) * float(rect.get("height"))


def check_corporate(cli, profile, folder):
    out = os.path.join(folder, "corporate.svg")
    result = run(cli, "map", profile, "-o", out, "--today", "01/06/1999")
    if result.returncode != 0:
        fail("map exited %d: %s" % (result.returncode, result.stderr))
    shown = json.loads(run(cli, "show", profile, "--json", "--today", "01/06/1999").stdout)
    risks = risks_by_name(shown["root"], {})
    root = ET.parse(out).getroot()
    top = groups(root)
    if len(top) != 1:
        fail("one group for the top risk expected, found %d" % len(top))
    checked = 0
    pending = top
    while pending:
        group = pending.pop()
        title = group.find(SVG + "title").text
        first_line = title.split("\n")[0]
        name, _, value = first_line.rpartition(", Risk ")
        if name not in risks:
            fail("title names no risk of the profile: %r" % first_line)
        if value != "%d%%" % risks[name]["RiskValue"]:
            fail("%s: value %s in the title, %d in the profile" % (name, value, risks[name]["RiskValue"]))
        children = groups(group)
        if children:
            contributions = {}
            for subrisk in risks[name]["Subrisks"]:
                contributions[subrisk["FullName"]] = max(0, subrisk["RiskValue"] * subrisk["Weight"])
            total = sum(contributions.values())
            drawn = sum(area(child) for child in children)
            for child in children:
                child_name = child.find(SVG + "title").text.split("\n")[0].rpartition(", Risk ")[0]
                expected = contributions[child_name] / total
                if abs(area(child) / drawn - expected) > 1e-3:
                    fail("%s: area share %.4f, contribution share %.4f" % (child_name, area(child) / drawn, expected))
                checked += 1
        pending.extend(children)
    if checked < 10:
        fail("only %d subrisks drawn" % checked)


def check_escaping_and_failures(cli, board, folder):
    profile = os.path.join(folder, "Board.qrv")
    with open(board, encoding="utf-8") as source:
        text = source.read().replace("Risk=Suppliers & <Partners>", "Risk=Suppliers <b>& 'Partners\"")
    with open(profile, "w", encoding="utf-8") as target:
        target.write(text)
    out = os.path.join(folder, "board.svg")
    result = run(cli, "map", profile, "--risk", "Board", "--depth", "2", "--width", "640", "-o", out)
    if result.returncode != 0:
        fail("map exited %d: %s" % (result.returncode, result.stderr))
    raw = open(out, "rb").read()
    if b"<b>" in raw:
        fail("a name's markup reached the picture unescaped")
    root = ET.fromstring(raw)
    if root.get("width") != "640":
        fail("width %s" % root.get("width"))
    titles = [title.text for title in root.iter(SVG + "title")]
    if not any(title.startswith("Board \\ Suppliers <b>& 'Partners\", Risk ") for title in titles):
        fail("no title for the escaped name: %r" % titles)
    labels = [t.text for t in root.iter(SVG + "text")]
    if not any(label and label.startswith("Suppliers <b>&") for label in labels):
        fail("no label for the escaped name: %r" % labels)

    # Failures: exit 1 with the program's message, the old file kept.
    before = raw
    for arguments, message in [
        (["--risk", "Board \\ Nothing"], "quorvane-cli: No risk is selected"),
        (["--today", "1/1/99"], "quorvane-cli: --today needs a date"),
        (["--depth", "0"], "quorvane-cli: --depth needs a number of levels from 1 to 20"),
    ]:
        result = run(cli, "map", profile, "-o", out, *arguments)
        if result.returncode not in (1, 2) or not result.stderr.startswith(message):
            fail("%s: exit %d, %r" % (arguments, result.returncode, result.stderr))
    result = run(cli, "map", profile, "-o", profile)
    if result.returncode != 1 or open(profile, encoding="utf-8").read() != text:
        fail("the map replaced its own profile: %r" % result.stderr)
    # A full device: the write fails, the old picture stays.
    result = subprocess.run(["bash", "-c", 'trap "" XFSZ; ulimit -f 1; exec "$@"', "bash", cli, "map", profile,
                             "--depth", "4", "--width", "3000", "-o", out], capture_output=True, text=True, timeout=60)
    if result.returncode != 1 or not result.stderr.startswith("quorvane-cli: "):
        fail("full device: exit %d, %r" % (result.returncode, result.stderr))
    if open(out, "rb").read() != before:
        fail("a failed write changed the old picture")


def main():
    cli, corporate, board = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as folder:
        check_corporate(cli, corporate, folder)
        check_escaping_and_failures(cli, board, folder)
    print("PASS")


if __name__ == "__main__":
    main()
