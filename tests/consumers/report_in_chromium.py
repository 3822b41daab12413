#!/usr/bin/env python3
"""Opens a report written by quorvane-cli in headless Chromium, follows a hierarchy link to its
details row and the row's name link back, and saves screenshots of the rendered report.

usage: report_in_chromium.py QUORVANE_CLI PROFILE SCREENSHOT_FOLDER
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--hide-scrollbars",
]

# Appended to a copy of the report: clicks like a reader and records where the page stands.
PROBE = """
<SCRIPT>
function qrvInView(element) {
  var box = element.getBoundingClientRect();
  return box.bottom > 0 && box.top < window.innerHeight;
}
function qrvReport(results) {
  var out = document.createElement('pre');
  out.id = 'qrv-result';
  out.textContent = results.join(';');
  document.body.appendChild(out);
}
window.addEventListener('load', function () {
  var key = '%KEY%';
  var results = [];
  // The row that holds the risk's name link, found without relying on its ID.
  var nameLink = document.querySelector('a[href="#Index-' + key + '"]');
  var row = nameLink ? nameLink.closest('tr') : null;
  var header = document.querySelector('table tr');
  var link = document.querySelector('a[href="#' + key + '"]');
  if (!row || !link || !header) { qrvReport(['missing=' + !row + ',' + !link + ',' + !header]); return; }
  results.push('rowBefore=' + qrvInView(row));
  link.click();
  setTimeout(function () {
    results.push('hash=' + location.hash);
    results.push('rowAfter=' + qrvInView(row));
    results.push('headerAfter=' + qrvInView(header));
    results.push('scrolled=' + (window.scrollY > 0));
    var back = row.querySelector('a[href="#Index-' + key + '"]');
    back.click();
    setTimeout(function () {
      var entry = document.querySelector('a[href="#' + key + '"]');
      results.push('hashBack=' + location.hash);
      results.push('entryBack=' + qrvInView(entry));
      results.push('rowBack=' + qrvInView(row));
      qrvReport(results);
    }, 300);
  }, 300);
});
</SCRIPT>
"""

def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def chromium(binary, profile_dir, arguments):
    command = [binary] + CHROMIUM_FLAGS + ["--user-data-dir=" + profile_dir] + arguments
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if done.returncode != 0:
        fail("chromium exited with %d: %s" % (done.returncode, done.stderr.decode(errors="replace")[-2000:]))
    return done.stdout.decode("utf-8", errors="replace")


def main():
    cli, profile, shots = sys.argv[1:4]
    binary = shutil.which("chromium") or shutil.which("chromium-browser")
    if not binary:
        fail("chromium is not installed (scripts/install-deps.sh installs it)")
    work = tempfile.mkdtemp(prefix="qrv-chromium-")
    try:
        report = os.path.join(work, "report.html")
        subprocess.run([cli, "report", profile, "--format", "html", "-o", report,
                        "--today", "01/06/1999", "--time", "09:30:00"], check=True)
        raw = open(report, "rb").read()
        text = raw[3:].decode("utf-8") if raw.startswith(b"\xef\xbb\xbf") else raw.decode("cp1252")
        keys = re.findall(r'<A HREF="#(Key\d+)">', text)
        if len(keys) < 20:
            fail("the report links too few risks: %d" % len(keys))
        # The last reported risk: its row lies far below the top of the details table.
        key = keys[-1]
        probe = os.path.join(work, "probe.html")
        with open(probe, "wb") as out:
            out.write(raw.replace(b"</BODY>", PROBE.replace("%KEY%", key).encode("ascii") + b"</BODY>"))
        dom = chromium(binary, os.path.join(work, "profile-1"),
                       ["--window-size=1024,600", "--virtual-time-budget=5000", "--dump-dom",
                        "file://" + probe])
        found = re.search(r'<pre id="qrv-result">([^<]*)</pre>', dom)
        if not found:
            fail("the page recorded no result:\n" + dom[-2000:])
        results = dict(item.split("=", 1) for item in found.group(1).split(";"))
        print("results:", results)
        expected = {
            "rowBefore": "false",        # the row starts out of view
            "hash": "#" + key,           # the hierarchy link names the row
            "rowAfter": "true",          # and brings it into view
            "headerAfter": "false",      # rather than the table's top
            "scrolled": "true",
            "hashBack": "#Index-" + key, # the name link leads back
            "entryBack": "true",         # to the risk's hierarchy entry
            "rowBack": "false",
        }
        for name, value in expected.items():
            if results.get(name) != value:
                fail("%s is %r, expected %r (all: %s)" % (name, results.get(name), value, results))

        os.makedirs(shots, exist_ok=True)
        # A scrolled headless page is captured blank, so the whole page is shown in a tall window.
        for name, url, size in (("report-top.png", "file://" + report, "1024,768"),
                                ("report-whole-page.png", "file://" + report, "1280,4600")):
            target = os.path.join(shots, name)
            if os.path.exists(target):
                os.remove(target)
            chromium(binary, os.path.join(work, "profile-" + name),
                     ["--window-size=" + size, "--virtual-time-budget=2000", "--screenshot=" + target,
                      url.replace(" ", "%20")])
            if not os.path.exists(target) or os.path.getsize(target) < 1000:
                fail("no screenshot at " + target)
        print("PASS")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
