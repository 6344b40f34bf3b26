#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The remote control's page in headless Chromium at a phone's size.

t6sim is the unit and t6ctl serve the server. In each language the page
opens with the token in its fragment; then the mic volume moves one step
with the keyboard, echo A's mute is pressed and mode 2 is recalled, and the
unit must have received exactly those frames. A screenshot of each language
goes to --shots.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

GENEROUS = 30  # seconds; every wait is for a state, this only bounds it
PHONE = {"width": 390, "height": 844, "pixelRatio": 2}
READS = {0x7F, 0x80, 0x81, 0x82, 0x0C, 0x18}  # device info, names, system, images, the meter polls


def frame(command, index, payload=()):
    body = [len(payload) + 3, 0, command, index, *payload]
    return "FF 55 " + " ".join(f"{b:02X}" for b in body + [sum(body) & 0xFF])


def received(log_path):
    """The frames the unit received that are no reads or polls, in order, and the
    reads of the system record (the recall's second half)."""
    frames = []
    with open(log_path, encoding="utf-8") as log:
        for line in log:
            match = re.search(r"-> ((?:[0-9A-F]{2} ?)+)", line)
            if not match:
                continue
            hexes = match.group(1).split()
            command, index = int(hexes[4], 16), int(hexes[5], 16)
            if command not in READS or (command == 0x81 and index == 0):
                frames.append(" ".join(hexes))
    return frames


def wait_for(what, description):
    deadline = time.monotonic() + GENEROUS
    while time.monotonic() < deadline:
        result = what()
        if result:
            return result
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + description)


def browser(chromedriver, language):
    options = webdriver.ChromeOptions()
    options.add_argument("--headless=new")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    for flag in ("--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--no-first-run", "--disable-gpu", "--lang=" + language):
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"intl.accept_languages": language})
    options.add_experimental_option("mobileEmulation", {"deviceMetrics": PHONE})
    return webdriver.Chrome(service=Service(chromedriver), options=options)


def whole_page(driver, path):
    """A picture of the whole page at the phone's width, then the phone's size again."""
    height = driver.execute_script("return document.documentElement.scrollHeight")
    metrics = {"width": PHONE["width"], "deviceScaleFactor": PHONE["pixelRatio"], "mobile": True}
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", dict(metrics, height=height))
    driver.save_screenshot(path)
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", dict(metrics, height=PHONE["height"]))


def run(args, language, shot):
    folder = tempfile.mkdtemp(prefix="t6_browser_")
    log_path = os.path.join(folder, "unit.log")
    unit = subprocess.Popen([args.t6sim, "--log", log_path], stdout=subprocess.PIPE, text=True)
    server = None
    driver = None
    try:
        port = unit.stdout.readline().strip()
        server = subprocess.Popen([args.t6ctl, "--port", port, "serve", "--listen", "127.0.0.1:0",
                                   "--token-file", os.path.join(folder, "token")], stdout=subprocess.PIPE, text=True)
        url = server.stdout.readline().strip()
        assert re.fullmatch(r"http://127\.0\.0\.1:\d+/#token=[A-Za-z0-9_-]{43}", url), url

        driver = browser(args.chromedriver, language)
        driver.get(url)
        WebDriverWait(driver, GENEROUS).until(lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-ready") == "1")
        expected_language = "zh-CN" if language.startswith("zh") else "en"
        assert driver.find_element(By.TAG_NAME, "html").get_attribute("lang") == expected_language
        before = len(received(log_path))

        mic = driver.find_element(By.CSS_SELECTOR, 'input[type=range][data-field="system.masterVolume[1]"]')
        start = int(mic.get_attribute("value"))
        mic.send_keys(Keys.ARROW_RIGHT)
        label = '[data-value="system.masterVolume[1]"]'
        WebDriverWait(driver, GENEROUS).until(lambda d: d.find_element(By.CSS_SELECTOR, label).text == str(start + 1))

        mute = driver.find_element(By.CSS_SELECTOR, 'button[data-field="echoA.volumeMute"]')
        mute.click()
        WebDriverWait(driver, GENEROUS).until(lambda d: mute.get_attribute("aria-pressed") == "true")

        Select(driver.find_element(By.CSS_SELECTOR, 'select[data-field="system.presetNumber"]')).select_by_value("2")

        expected = [frame(0x01, 1, [start + 1]), frame(0x0B, 1, [1]), frame(0x85, 2), frame(0x81, 0)]
        got = wait_for(lambda: (lambda f: f if len(f) >= before + len(expected) else None)(received(log_path)),
                       "the frames on the unit")
        assert got[before:] == expected, f"{got[before:]} != {expected}"
        # The recalled mode's settings come back to the page through the events.
        WebDriverWait(driver, GENEROUS).until(lambda d: mute.get_attribute("aria-pressed") == "false")
        assert not driver.find_element(By.ID, "banner").is_displayed()
        os.makedirs(args.shots, exist_ok=True)
        whole_page(driver, os.path.join(args.shots, shot))

        # The server goes: the page says so plainly.
        server.terminate()
        assert server.wait(GENEROUS) == 0
        server = None
        banner = driver.find_element(By.ID, "banner")
        WebDriverWait(driver, GENEROUS).until(lambda d: banner.is_displayed() and banner.text)
        whole_page(driver, os.path.join(args.shots, shot.replace(".png", "-gone.png")))
    finally:
        if driver:
            driver.quit()
        if server:
            server.terminate()
            server.wait(GENEROUS)
        unit.terminate()
        unit.wait(GENEROUS)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--t6ctl", required=True)
    parser.add_argument("--t6sim", required=True)
    parser.add_argument("--chromedriver", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    for language, shot in (("en-US", "remote-page-en.png"), ("zh-CN", "remote-page-zh.png")):
        run(args, language, shot)
        print(f"{language}: the unit received exactly the page's frames; {os.path.join(args.shots, shot)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
