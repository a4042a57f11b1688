"""The demo directory's vCard export, read by a program that takes our exports.

    exported_cards.py vobject|khard|radicale PHONEBOOK_TOOL

vobject parses every card; khard lists a folder of one card per file; a Radicale
server started here on 127.0.0.1 accepts every card PUT on its own. Exits 77,
which CTest counts as skipped, only when the program itself is not installed
(scripts/packages.sh installs them all).
"""

import base64
import http.client
import os
import pathlib
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SKIPPED = 77


def skip(reason):
    print(f"SKIPPED: {reason} (scripts/packages.sh installs it)")
    sys.exit(SKIPPED)


def fail(reason):
    print(f"FAILED: {reason}")
    sys.exit(1)


def demo_cards(tool, folder):
    """The cards of the demo directory's export, each as its own text."""
    subprocess.run([tool, "create", "--demo", str(folder)], check=True, stdout=subprocess.DEVNULL)
    exported = folder / "demo.vcf"
    subprocess.run([tool, "export-vcard", str(folder / "dbphone.mdb"), str(exported)], check=True)
    cards = re.findall(r"BEGIN:VCARD\r\n.*?END:VCARD\r\n", exported.read_bytes().decode("utf-8"), re.S)
    if not cards:
        fail("the export holds no cards")
    return cards


def with_vobject(cards):
    try:
        import vobject
    except ImportError:
        skip("python3-vobject is not installed")
    for number, card in enumerate(cards, 1):
        parsed = vobject.readOne(card)
        if not getattr(parsed, "uid", None) or not parsed.uid.value or not parsed.fn.value.strip():
            fail(f"card {number} has no UID or no name:\n{card}")
        if not hasattr(parsed, "rev"):
            fail(f"card {number} has no REV:\n{card}")
    uids = {vobject.readOne(card).uid.value for card in cards}
    if len(uids) != len(cards):
        fail(f"{len(cards)} cards share {len(uids)} UIDs")
    print(f"vobject parsed all {len(cards)} cards")


def with_khard(cards, folder):
    khard = shutil.which("khard")
    if not khard:
        skip("khard is not installed")
    book = folder / "book"
    book.mkdir()
    for number, card in enumerate(cards, 1):
        (book / f"{number}.vcf").write_text(card, "utf-8", newline="")
    config = folder / "khard.conf"
    config.write_text(f"[addressbooks]\n[[demo]]\npath = {book}\n", "utf-8")
    environment = dict(os.environ, HOME=str(folder), XDG_CONFIG_HOME=str(folder))
    listed = subprocess.run([khard, "-c", str(config), "list", "--parsable"], capture_output=True,
                            text=True, env=environment)
    rows = [row for row in listed.stdout.splitlines() if row.strip()]
    if listed.returncode != 0 or listed.stderr.strip() or len(rows) != len(cards):
        fail(f"khard listed {len(rows)} of {len(cards)} cards (status {listed.returncode}):\n"
             f"{listed.stderr}")
    print(f"khard listed all {len(cards)} cards")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def with_radicale(cards, folder):
    radicale = shutil.which("radicale")
    if not radicale:
        skip("radicale is not installed")
    port = free_port()
    log = folder / "radicale.log"
    with log.open("w") as output:
        server = subprocess.Popen([radicale, "--config", "", "--server-hosts", f"127.0.0.1:{port}",
                                   "--auth-type", "none", "--storage-filesystem-folder",
                                   str(folder / "storage")], stdout=output, stderr=subprocess.STDOUT)
    try:
        # Any user is let in without a password; each owns the collections under its name.
        headers = {"Authorization": "Basic " + base64.b64encode(b"test:test").decode()}

        def request(method, path, body, content_type):
            for _ in range(100):
                try:
                    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
                    connection.request(method, path, body.encode("utf-8"),
                                       dict(headers, **{"Content-Type": content_type}))
                    response = connection.getresponse()
                    return response.status, response.read().decode("utf-8", "replace")
                except ConnectionRefusedError:
                    if server.poll() is not None:
                        fail(f"radicale ended:\n{log.read_text()}")
                    time.sleep(0.1)
            fail("radicale did not answer")

        book = ('<?xml version="1.0" encoding="utf-8"?>'
                '<D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><D:set><D:prop>'
                '<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>'
                '</D:prop></D:set></D:mkcol>')
        status, text = request("MKCOL", "/test/demo/", book, "application/xml")
        if status != 201:
            fail(f"MKCOL gave {status}: {text}")
        for number, card in enumerate(cards, 1):
            status, text = request("PUT", f"/test/demo/{number}.vcf", card, "text/vcard; charset=utf-8")
            if status not in (201, 204):
                fail(f"PUT of card {number} gave {status}: {text}\n{card}")
        print(f"radicale accepted all {len(cards)} cards")
    finally:
        server.terminate()
        server.wait(timeout=30)


def main():
    consumer, tool = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as temporary:
        folder = pathlib.Path(temporary)
        if consumer == "vobject":
            with_vobject(demo_cards(tool, folder))
        elif consumer == "khard":
            with_khard(demo_cards(tool, folder), folder)
        elif consumer == "radicale":
            with_radicale(demo_cards(tool, folder), folder)
        else:
            fail(f"unknown consumer {consumer}")


main()
