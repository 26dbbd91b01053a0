"""A technician's first minutes at the bench, with the built program on a real X server.

The program starts with --bench beside a scale simulator at USB pace; the session reads the
bench through the accessibility tree (AT-SPI): the live figures rising, the bytes with CR LF at
each reading's end; saves the report as PDF and as text; reopens the port on an indicator that
answers only when asked, sees the verdict start over, and asks it with the bench's button.
Usage: bench_session.py VEZORA_EXECUTABLE SIMULATOR_EXECUTABLE
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

import atspi_session
from atspi_session import (by_name, click, expect, fail, find, label_by_description,
                           set_combo_text,
                           step, text_of, wait_for, xdotool)

EXE, SIMULATOR = sys.argv[1], sys.argv[2]


class Simulator:
    """The scale simulator on a virtual serial port reached at `link`."""

    def __init__(self, link, *arguments):
        self.process = subprocess.Popen([SIMULATOR, "--link", link, *arguments],
                                        stdout=subprocess.PIPE, text=True)
        self.device = self.process.stdout.readline().strip()
        if not self.device:
            fail(f"the simulator did not start: {arguments}")

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def text_named(name):
    return by_name(name, pyatspi.ROLE_TEXT)


def figure(status, name):
    match = re.search(rf"^{name}: (\d+)", status, re.M)
    return int(match.group(1)) if match else -1


def save_report(button, path):
    subprocess.run(["xclip", "-selection", "clipboard"], input=path.encode(), check=True)
    click(button)
    # The bench is a dialog too: the file dialog is the one titled for the report.
    def save_dialog():
        return by_name("Raporu kaydet", pyatspi.ROLE_DIALOG)
    wait_for(save_dialog, "the report's save dialog")
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("key", "--clearmodifiers", "ctrl+v")
    xdotool("key", "Return")
    wait_for(lambda: not save_dialog() and os.path.exists(path), f"the saved {path}")


def reopen(button1, main_list, old_link, link, arguments, others):
    """Closes the port, starts another simulator and opens the port on it."""
    click(button1)
    wait_for(lambda: text_of(main_list).endswith("Port Kapandı.\n"), "Port Kapandı.")
    others.append(Simulator(link, *arguments))
    set_combo_text(old_link, link)
    opened = text_of(main_list).count("Port Açıldı.")
    click(button1)
    wait_for(lambda: text_of(main_list).count("Port Açıldı.") > opened, "Port Açıldı.")


def main():
    folder = tempfile.mkdtemp()
    # At 115200 baud a frame is on the line in under 2 ms: a USB adapter's 16 ms timer hands
    # it over whole, and each reading ends at its CR LF.
    streaming = Simulator(os.path.join(folder, "scale"), "--format", "mt-sics", "--pace", "usb",
                          "--rate", "10", "--baud", "115200")
    others = []
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([EXE, "--bench", "--port", os.path.join(folder, "scale"),
                                "--baud", "115200"],
                               cwd=folder, env=env)
    try:
        run(folder, others)
    finally:
        if program.poll() is None:
            program.kill()
        for simulator in [streaming, *others]:
            simulator.stop()
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{atspi_session.steps} passed, 0 failed", flush=True)


def run(folder, others):
    step("the bench opens beside the window")
    wait_for(lambda: by_name("Tanı ve Rapor", pyatspi.ROLE_DIALOG) or
             by_name("Tanı ve Rapor", pyatspi.ROLE_FRAME), "the bench", seconds=30)
    status = wait_for(lambda: text_named("Durum"), "the live figures")
    byte_view = wait_for(lambda: text_named("Son baytlar"), "the byte view")
    for name in ("İste", "Hızları dene", "Raporu kaydet"):
        if not by_name(name, pyatspi.ROLE_PUSH_BUTTON):
            fail(f"no button {name!r} on the bench")
    verdict = label_by_description("Programa uyumluluk sonucu")
    button1 = by_name("Port Aç/Kapat", pyatspi.ROLE_PUSH_BUTTON)

    step("the figures rise as the scale sends")
    click(button1)
    wait_for(lambda: figure(text_of(status), "Gelen bayt") > 0, "the first bytes")
    first = figure(text_of(status), "Gelen bayt")
    wait_for(lambda: figure(text_of(status), "Gelen bayt") > first + 100, "more bytes")
    wait_for(lambda: figure(text_of(status), "Okuma") >= 3, "readings counted")
    if "8N1, açık" not in text_of(status):
        fail(f"the live figures: {text_of(status)!r}")

    step("the bytes, CR LF at each reading's end")
    wait_for(lambda: "0D 0A|" in text_of(byte_view), "a reading's end in the byte view")

    step("the report as PDF and as text")
    save = by_name("Raporu kaydet", pyatspi.ROLE_PUSH_BUTTON)
    pdf = os.path.join(folder, "rapor.pdf")
    save_report(save, pdf)
    with open(pdf, "rb") as f:
        if not f.read(4) == b"%PDF":
            fail("the report is not a PDF")
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout
    for wanted in (os.path.join(folder, "scale"), "Karar: ", "Baud hızı: 115200"):
        if wanted not in text:
            fail(f"the PDF report lacks {wanted!r}: {text[:400]!r}")
    plain = os.path.join(folder, "rapor.txt")
    save_report(save, plain)
    with open(plain, "rb") as f:
        saved = f.read().decode("utf-8")
    for wanted in (os.path.join(folder, "scale"), "Karar: ", "0D 0A|", "\r\n"):
        if wanted not in saved:
            fail(f"the text report lacks {wanted!r}")

    step("another indicator, byte by byte: the window's verdict")
    main_list = by_name("Gelen Veriler", pyatspi.ROLE_TEXT)
    reopen(button1, main_list, os.path.join(folder, "scale"), os.path.join(folder, "bytes"),
           ["--format", "mt-sics", "--baud", "115200", "--rate", "10"], others)
    wait_for(lambda: verdict.name == "Programa Uyumludur.", "the window's verdict")

    step("reopened on an indicator that answers when asked, the verdict starts over")
    reopen(button1, main_list, os.path.join(folder, "bytes"), os.path.join(folder, "asked"),
           ["--format", "mt-sics", "--baud", "115200", "--on-demand", "SI\\r\\n"], others)
    expect(verdict.name, "...", "the verdict right after the reopen")

    step("the bench's request reaches the indicator, which answers")
    asked_port = os.path.join(folder, "asked")
    wait_for(lambda: f"Port: {asked_port}, 115200 baud, 8N1, açık" in text_of(status),
             "the figures of the new session")
    before = figure(text_of(status), "Gelen bayt")
    click(by_name("İste", pyatspi.ROLE_PUSH_BUTTON))
    # The answer: one whole frame, 19 bytes.
    wait_for(lambda: figure(text_of(status), "Gelen bayt") >= before + 19, "the indicator's answer")
    wait_for(lambda: find(lambda n: n.getRole() == pyatspi.ROLE_LABEL and
                          n.name.startswith("Gönderildi")), "the request said sent")


if __name__ == "__main__":
    main()
