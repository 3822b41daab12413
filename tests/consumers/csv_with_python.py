#!/usr/bin/env python3
"""Reads a CSV report written by quorvane-cli with Python's csv module in its default dialect and
finds every field of every risk in its column, compared with the values `quorvane-cli show --json`
gives.

usage: csv_with_python.py QUORVANE_CLI PROFILE
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def flatten(text):
    return text.replace("\r", " ").replace("\n", "")


def text_field(text):
    """A text as the report writes it: on one line, an apostrophe before what looks like a formula."""
    text = flatten(text)
    return "'" + text if text[:1] in ("=", "+", "-", "@", "\t") else text


def number(value):
    return float(value)


def walk(risk):
    yield risk
    for subrisk in risk["Subrisks"]:
        yield from walk(subrisk)


def expected_fields(risk):
    return {
        "Name": text_field(risk["FullName"]),
        "Risk Value": risk["RiskValue"],
        "Definition": text_field(risk["Nature"]),
        "Weight": risk["Weight"],
        "Tolerable Risk": risk["TolerableRisk"],
        "Due Date": text_field(risk["DueDate"]),
        "Notes": text_field(risk["RiskManagementNotes"]),
        "Budget Notes": text_field(risk["BudgetText"]),
        "Budget Value": risk["Budget"],
        "Actual Notes": text_field(risk["ActualText"]),
        "Actual Value": risk["Actual"],
        "Left To Spend": risk["AmountLeft"],
        "Manager 1": text_field(risk["Manager1"]),
        "Manager 2": text_field(risk["Manager2"]),
        "References": text_field(", ".join(reference["Name"] for reference in risk["References"])),
        "Subrisks": text_field("; ".join(subrisk["Name"] for subrisk in risk["Subrisks"])),
    }


def main():
    cli, profile = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "report.csv")
        subprocess.run([cli, "report", profile, "--format", "csv", "-o", out, "--today", "01/06/1999"],
                       check=True)
        shown = subprocess.run([cli, "show", profile, "--json", "--today", "01/06/1999"], check=True,
                               stdout=subprocess.PIPE).stdout
        risks = list(walk(json.loads(shown)["root"]))
        raw = open(out, "rb").read()
        text = raw[3:].decode("utf-8") if raw.startswith(b"\xef\xbb\xbf") else raw.decode("cp1252")
        # The default dialect, as most programs read CSV: no blanks skipped after a comma.
        rows = list(csv.reader(io.StringIO(text, newline="")))
    header = rows[0]
    wanted_header = ["Name", "Risk Value", "Definition", "Weight", "Tolerable Risk", "Due Date", "Notes",
                     "Budget Notes", "Budget Value", "Actual Notes", "Actual Value", "Left To Spend",
                     "Manager 1", "Manager 2", "References", "Subrisks"]
    if header != wanted_header:
        fail("header %r" % header)
    body = rows[1:]
    if len(body) != len(risks):
        fail("%d lines for %d risks" % (len(body), len(risks)))
    tricky = 0
    for line, risk in zip(body, risks):
        if len(line) != len(header):
            fail("%d fields in %r" % (len(line), line))
        fields = expected_fields(risk)
        for column, value in zip(header, line):
            want = fields[column]
            if isinstance(want, (int, float)) and not isinstance(want, bool):
                if number(value) != want:
                    fail("%s of %r: %r, expected %r" % (column, risk["FullName"], value, want))
            elif value != want:
                fail("%s of %r: %r, expected %r" % (column, risk["FullName"], value, want))
            if any(c in str(want) for c in ',"') or "\r" in risk["Nature"]:
                tricky += 1
    if tricky == 0:
        fail("the profile holds no text with commas, quotes or line breaks")
    print("PASS: %d risks, %d columns" % (len(body), len(header)))


if __name__ == "__main__":
    main()
