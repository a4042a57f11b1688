"""The phone cards of tests/fixtures with the directory's changes merged in, read by python3-vobject.

    merged_cards.py TST_VCARDMERGE FIXTURES

Runs the card merge's test, which writes each card it merged into a folder, and
has vobject parse every one of them: each must be one card that still holds the
original card's UID, photo, e-mail addresses, note and birthday. Exits 77, which
CTest counts as skipped, only when vobject is not installed (scripts/packages.sh
installs it).
"""

import os
import pathlib
import subprocess
import sys
import tempfile

SKIPPED = 77


def fail(reason):
    print(f"FAILED: {reason}")
    sys.exit(1)


def kept(card):
    """What no column of the directory holds, as vobject reads it."""
    return {name: sorted(str(line.value) for line in card.contents.get(name, []))
            for name in ("uid", "photo", "email", "note", "bday", "x-abuid", "impp", "x-android-custom")}


def main():
    try:
        import vobject
    except ImportError:
        print("SKIPPED: python3-vobject is not installed (scripts/packages.sh installs it)")
        sys.exit(SKIPPED)
    test, fixtures = sys.argv[1], pathlib.Path(sys.argv[2])
    originals = {path.name: vobject.readOne(path.read_text("utf-8"))
                 for path in fixtures.glob("phone-*.vcf")}
    with tempfile.TemporaryDirectory() as temporary:
        environment = dict(os.environ, PHONEBOOK_MERGED_CARDS=temporary, QT_QPA_PLATFORM="offscreen")
        run = subprocess.run([test, "mergedKeepsTheRest"], env=environment, capture_output=True, text=True)
        if run.returncode != 0:
            fail(f"{test} failed:\n{run.stdout}\n{run.stderr}")
        merged = sorted(pathlib.Path(temporary).glob("*.vcf"))
        if not merged:
            fail("the merge test wrote no cards")
        for path in merged:
            text = path.read_bytes().decode("utf-8")
            cards = list(vobject.readComponents(text))
            if len(cards) != 1:
                fail(f"{path.name} holds {len(cards)} cards")
            card = cards[0]
            if not card.fn.value.strip():
                fail(f"{path.name} has no name")
            original = next((card for name, card in originals.items() if path.name.startswith(name)), None)
            if original is None:
                fail(f"{path.name} comes from no fixture")
            if kept(card) != kept(original):
                fail(f"{path.name} lost what the directory has no column for:\n{text}")
        print(f"vobject read all {len(merged)} merged cards")


main()
