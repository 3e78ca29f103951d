#!/usr/bin/env python3
"""The follower page in headless Chromium, following a leader program that this test drives.

Usage: follow_page_test.py <share_leader program>. Exits 77 (skipped) when Chromium, its driver
or Selenium is missing.
"""

import json
import shutil
import subprocess
import sys
import tempfile

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("SKIP: python3-selenium is not installed")
    sys.exit(77)

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
CHROMEDRIVER = shutil.which("chromedriver")
if not CHROMIUM or not CHROMEDRIVER:
    print("SKIP: chromium or chromium-driver is not installed")
    sys.exit(77)


class Leader:
    def __init__(self, program):
        self.process = subprocess.Popen(
            [program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the leader program ended before sharing")
        started = json.loads(line)
        self.port = started["port"]
        self.code = started["code"]

    def command(self, name):
        self.process.stdin.write(name + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if answer != "ok " + name:
            raise RuntimeError(f"leader answered {answer!r} to {name!r}")

    def close(self):
        if self.process.poll() is None:
            try:
                self.command("quit")
            except (RuntimeError, BrokenPipeError):
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()


class Follower:
    """One browser with its own profile, so its own stored code, key and size."""

    def __init__(self, url, width, height, languages="ja"):
        self.profile = tempfile.TemporaryDirectory()
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                         "--no-first-run", "--disable-background-networking",
                         "--disable-component-update", "--disable-sync",
                         "--disable-dev-shm-usage", f"--window-size={width},{height}",
                         f"--user-data-dir={self.profile.name}",
                         f"--lang={languages.split(',')[0]}"):
            options.add_argument(argument)
        # What the page reads as navigator.languages.
        options.add_experimental_option("prefs", {"intl.accept_languages": languages})
        # A headless window is never narrower than 500 px: a phone's viewport is emulated, as
        # a phone shows it (three device pixels to a CSS pixel).
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": width, "height": height, "pixelRatio": 3.0}})
        self.browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.browser.get(url)
        viewport = self.browser.execute_script("return window.innerWidth")
        check(viewport == width, f"the viewport is {viewport} px wide, not {width}")

    def text(self, element_id):
        return self.browser.find_element(By.ID, element_id).text

    def wait_text(self, element_id, expected, timeout=10):
        try:
            WebDriverWait(self.browser, timeout).until(
                lambda b: b.find_element(By.ID, element_id).text == expected)
        except Exception:
            raise AssertionError(
                f"#{element_id} shows {self.text(element_id)!r}, expected {expected!r}")

    def enter_code(self, code):
        WebDriverWait(self.browser, 10).until(
            lambda b: b.find_element(By.ID, "code").is_displayed())
        field = self.browser.find_element(By.ID, "code")
        field.clear()
        field.send_keys(code)
        self.browser.find_element(By.ID, "join").click()

    def chord_rows(self):
        """Every chord table as its cells' visible slot texts (blank cells left out)."""
        return self.browser.execute_script("""
            return [...document.querySelectorAll('#sheet .chords')].map(table =>
                [...table.querySelectorAll('.cell')].map(cell =>
                    [...cell.querySelectorAll('.slot')].map(s => s.textContent)
                        .filter(t => t !== '')));""")

    def text_lines(self):
        return [e.text for e in self.browser.find_elements(By.CSS_SELECTOR, "#sheet .text")]

    def wait_chords(self, expected, timeout=10):
        try:
            WebDriverWait(self.browser, timeout).until(lambda b: self.chord_rows() == expected)
        except Exception:
            raise AssertionError(f"chords {self.chord_rows()!r}, expected {expected!r}")

    def chord_layout(self):
        """How the drawn chord names sit: the smallest size in px, names broken over lines,
        names outside their cell, and lyric chords that touch or leave their letter."""
        return self.browser.execute_script("""
            const slots = [...document.querySelectorAll('#sheet .slot')]
                .filter(s => s.textContent !== '');
            const size = (e) => parseFloat(getComputedStyle(e).fontSize);
            const names = [...document.querySelectorAll('#sheet .over > span')];
            const boxes = names.map(e => e.getBoundingClientRect());
            let touching = 0;
            for (let i = 0; i < boxes.length; ++i)
                for (let j = i + 1; j < boxes.length; ++j) {
                    const a = boxes[i], b = boxes[j];
                    if (Math.abs(a.top - b.top) < 1 && a.left < b.right + 1 && b.left < a.right + 1)
                        ++touching;
                }
            const offLetter = [...document.querySelectorAll('#sheet .piece')].filter(p =>
                p.firstChild.textContent !== '' && p.lastChild.textContent !== '' &&
                Math.abs(p.firstChild.getBoundingClientRect().left -
                         p.lastChild.getBoundingClientRect().left) > 1).length;
            return {
                smallest: Math.min(...slots.concat(names).map(size)),
                broken: slots.concat(names).filter(s =>
                    s.getBoundingClientRect().height > 1.6 * size(s)).map(s => s.textContent),
                outside: slots.filter(s => {
                    const c = s.parentElement.getBoundingClientRect();
                    const r = s.getBoundingClientRect();
                    return r.left < c.left - 0.5 || r.right > c.right + 0.5;
                }).map(s => s.textContent),
                touching: touching,
                offLetter: offLetter,
                pageOverflow: document.documentElement.scrollWidth > window.innerWidth,
            };""")

    def check_chords_readable(self, where):
        layout = self.chord_layout()
        check(layout["smallest"] >= 14, f"{where}: chord names down to {layout['smallest']} px")
        check(not layout["broken"], f"{where}: names broken inside: {layout['broken']}")
        check(not layout["outside"], f"{where}: names outside their cell: {layout['outside']}")
        check(layout["touching"] == 0, f"{where}: {layout['touching']} lyric chords touch")
        check(layout["offLetter"] == 0, f"{where}: {layout['offLetter']} chords off their letter")
        check(not layout["pageOverflow"], f"{where}: the page scrolls sideways")

    def choose(self, element_id, value):
        Select(self.browser.find_element(By.ID, element_id)).select_by_value(value)

    def diagram_layout(self):
        """The diagram strip: each box's name, its strings' positions from the lowest string,
        boxes that overlap or leave the screen, and whether the footer hides the page's end."""
        return self.browser.execute_script("""
            const boxes = [...document.querySelectorAll('#diagrams .diagram')];
            const rects = boxes.map(b => b.getBoundingClientRect());
            let overlapping = 0;
            for (let i = 0; i < rects.length; ++i)
                for (let j = i + 1; j < rects.length; ++j) {
                    const a = rects[i], b = rects[j];
                    if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                        ++overlapping;
                }
            window.scrollTo(0, document.documentElement.scrollHeight);
            const sheet = document.getElementById('sheet').getBoundingClientRect();
            const footer = document.getElementById('controls').getBoundingClientRect();
            return {
                names: boxes.map(b => b.querySelector('.name').textContent),
                shapes: boxes.map(b => (b.querySelector('.shape') || {}).textContent || ''),
                strings: boxes.map(b => [...b.querySelectorAll('[data-string]')]
                    .sort((p, q) => p.dataset.string - q.dataset.string)
                    .map(m => { const r = m.getBoundingClientRect(); return (r.left + r.right) / 2; })),
                overlapping: overlapping,
                outside: rects.filter(r => r.left < 0 || r.right > window.innerWidth).length,
                pageOverflow: document.documentElement.scrollWidth > window.innerWidth,
                endHidden: sheet.bottom > footer.top + 1,
            };""")

    def close(self):
        self.browser.quit()
        self.profile.cleanup()


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def main():
    leader = Leader(sys.argv[1])
    followers = []
    try:
        url = f"http://127.0.0.1:{leader.port}/"
        wrong = leader.code[:-1] + str((int(leader.code[-1]) + 1) % 10)

        # A phone: a wrong code is refused and shows nothing of the song.
        phone = Follower(url, 390, 844)
        followers.append(phone)
        phone.enter_code(wrong)
        phone.wait_text("status", "コードが違います。")
        check(phone.text("song") == "" and phone.chord_rows() == [], "a refused page shows a song")

        # The right code: the current song as the leader shows it, in the set's key (+2).
        phone.enter_code(leader.code)
        phone.wait_text("song", "First")
        check(phone.text("artist") == "The Band", "artist")
        phone.wait_text("pageNumber", "1 / 2")
        check(phone.text("shift") == "キー +2", f"shift shows {phone.text('shift')!r}")
        phone.wait_chords([[["D", "A/C#"], ["Bm7"]]])
        check(phone.text_lines() == ["Sing C and G here", ""], f"text lines {phone.text_lines()!r}")
        check(phone.browser.find_elements(By.CSS_SELECTOR, "#sheet .comment")[0].text == "Verse",
              "comment line")
        phone.check_chords_readable("phone, first page")

        # A browser in English: the same page in English, its labels too.
        english = Follower(url, 390, 844, "en-US,en")
        english.enter_code(wrong)
        english.wait_text("status", "Wrong code.")
        check(english.browser.execute_script("return document.documentElement.lang") == "en",
              "the English page's language")
        check(english.text("join") == "Join", f"join button {english.text('join')!r}")
        english.enter_code(leader.code)
        english.wait_text("song", "First")
        english.wait_text("shift", "Key +2")
        check(english.browser.find_element(By.ID, "shiftUp").get_attribute("aria-label") ==
              "Key up", "the key button's label")
        # The first of Japanese and English among the browser's languages decides.
        chosen = english.browser.execute_script("""
            return [["fr-FR", "ja-JP"], ["de", "en-GB", "ja"], ["ja_JP"], ["jam", "ko"], []]
                .map(chooseLanguage);""")
        check(chosen == ["ja", "en", "ja", "en", "en"], f"languages chosen {chosen!r}")
        english.close()
        french = Follower(url, 390, 844, "fr-FR,fr")
        check(french.browser.execute_script("return document.documentElement.lang") == "en",
              "a French browser is not shown English")
        french.close()

        # A tablet whose player reads two semitones higher: only its own chords move.
        tablet = Follower(url, 820, 1180)
        followers.append(tablet)
        tablet.enter_code(leader.code)
        tablet.wait_text("song", "First")
        tablet.browser.find_element(By.ID, "shiftUp").click()
        tablet.browser.find_element(By.ID, "shiftUp").click()
        tablet.wait_chords([[["E", "B/D#"], ["C#m7"]]])
        tablet.wait_text("shift", "キー +2 / 自分 +2")
        check(tablet.text_lines() == ["Sing C and G here", ""], "the text line moved with the chords")
        check(phone.chord_rows() == [[["D", "A/C#"], ["Bm7"]]], "the phone's chords moved too")

        # The leader turns the page: both follow, each in its own key.
        leader.command("pagedown")
        phone.wait_text("pageNumber", "2 / 2")
        tablet.wait_text("pageNumber", "2 / 2")
        phone.wait_chords([[["G", "A"], ["D"]]])
        tablet.wait_chords([[["A", "B"], ["E"]]])
        phone.wait_text("next", "次の曲: Second")
        check(tablet.text_lines() == ["Last line"], "tablet text")

        # A reload keeps the code and the player's own key; the page comes back by itself.
        tablet.browser.refresh()
        tablet.wait_text("pageNumber", "2 / 2")
        tablet.wait_chords([[["A", "B"], ["E"]]])
        check(not tablet.browser.find_element(By.ID, "codeForm").is_displayed(),
              "the code was asked again")

        # The next song.
        leader.command("pagedown")
        phone.wait_text("song", "Second")
        phone.wait_text("pageNumber", "1 / 2")
        phone.wait_chords([[["D"], ["A"]]])
        tablet.wait_chords([[["E"], ["B"]]])
        check(phone.text("next") == "", "the next song's name before the last page")

        # The inline song, from its markup: information, a lyric line, a tab block.
        leader.command("pagedown")
        leader.command("pagedown")
        phone.wait_text("song", "Third")
        tablet.wait_text("song", "Third")
        for follower, where, key in ((phone, "phone", "G"), (tablet, "tablet", "A")):
            WebDriverWait(follower.browser, 10).until(
                lambda b: b.find_elements(By.CSS_SELECTOR, "#sheet .lyric"))
            follower.check_chords_readable(f"{where}, inline song")
            info = follower.browser.find_element(By.CSS_SELECTOR, "#sheet .info").text
            check(key in info and "96" in info, f"{where}: song information {info!r}")
            line = follower.browser.execute_script("""
                return [...document.querySelectorAll('#sheet .piece')].map(p =>
                    [p.firstChild.textContent, p.lastChild.textContent]);""")
            words = "".join(w for _, w in line)
            check(words == "Twinkle twinkle little star", f"{where}: lyric words {words!r}")
            over = {w: c for c, w in line if c}
            check(over.get("k") and over.get("le "), f"{where}: chords over their letters {line!r}")
            check(follower.browser.find_elements(By.CSS_SELECTOR, "#sheet .tab"),
                  f"{where}: no tab block")
        check([c for c, _ in phone.browser.execute_script(
            "return [...document.querySelectorAll('#sheet .piece')].map(p =>"
            " [p.firstChild.textContent, p.lastChild.textContent]);") if c] ==
              ["G", "D7sus4", "Riff", "F#m7b5"], "the phone's lyric chords")

        # The fourth song, which the set plays with a capo at 3: whoever follows the leader's
        # capo plays shapes in C and is told so; the tablet (its own key +2) plays its own
        # capo 5, which gives the same shapes, and reads them in numbers.
        leader.command("pagedown")
        phone.wait_text("song", "Fourth")
        tablet.wait_text("song", "Fourth")
        phone.wait_chords([[["C", "F"], ["G7"]], [["C#"], ["F#"]]])
        phone.wait_text("shift", "カポ 3")
        info = phone.browser.find_element(By.CSS_SELECTOR, "#sheet .info").text
        check("Capo 3: shapes in C" in info, f"phone: song information {info!r}")
        # Spelled with the leader's sharps.
        tablet.wait_chords([[["D", "G"], ["A7"]], [["D#"], ["G#"]]])
        tablet.choose("capo", "5")
        tablet.wait_chords([[["C", "F"], ["G7"]], [["C#"], ["F#"]]])
        tablet.wait_text("shift", "自分 +2 / カポ 5")
        info = tablet.browser.find_element(By.CSS_SELECTOR, "#sheet .info").text
        check("Capo 5: shapes in C" in info, f"tablet: song information {info!r}")
        tablet.choose("notation", "nashville")
        tablet.wait_chords([[["1", "4"], ["57"]], [["1"], ["4"]]])
        tablet.wait_text("shift", "自分 +2 / カポ 5 / 1 = C")
        check(phone.chord_rows() == [[["C", "F"], ["G7"]], [["C#"], ["F#"]]],
              "the tablet's choices reached the phone")

        # Diagrams on the phone: every shape once, side by side without touching, all on the
        # screen, and the page's end still above the footer.
        phone.browser.find_element(By.ID, "diagramsToggle").click()
        WebDriverWait(phone.browser, 10).until(
            lambda b: len(b.find_elements(By.CSS_SELECTOR, "#diagrams .diagram")) == 5)
        layout = phone.diagram_layout()
        check(layout["names"] == ["C", "F", "G7", "C#", "F#"], f"diagrams {layout['names']}")
        check(layout["overlapping"] == 0, f"{layout['overlapping']} diagrams overlap")
        check(layout["outside"] == 0 and not layout["pageOverflow"], "diagrams leave the screen")
        check(not layout["endHidden"], "the footer hides the end of the page")
        phone.check_chords_readable("phone, with diagrams")
        # C's strings, lowest first, run to the right; a left hand sees them the other way.
        right_handed = layout["strings"][0]
        check(len(right_handed) == 6 and right_handed[0] < right_handed[5],
              f"C's strings at {right_handed}")
        phone.browser.find_element(By.ID, "leftHanded").click()
        WebDriverWait(phone.browser, 10).until(
            lambda b: phone.diagram_layout()["strings"][0][0] > phone.diagram_layout()["strings"][0][5])
        left_handed = phone.diagram_layout()["strings"][0]
        check(all(abs(a - b) < 0.5 for a, b in zip(left_handed, reversed(right_handed))),
              f"the left-handed C {left_handed} is not the mirror image of {right_handed}")

        # In numbers a diagram carries the shape's name under its number.
        tablet.browser.find_element(By.ID, "diagramsToggle").click()
        WebDriverWait(tablet.browser, 10).until(
            lambda b: len(b.find_elements(By.CSS_SELECTOR, "#diagrams .diagram")) == 5)
        layout = tablet.diagram_layout()
        check(layout["names"] == ["1", "4", "57", "1", "4"] and
              layout["shapes"] == ["C", "F", "G7", "C#", "F#"], f"tablet's diagrams {layout}")

        # A reload keeps each device's own choices.
        tablet.browser.refresh()
        tablet.wait_chords([[["1", "4"], ["57"]], [["1"], ["4"]]])
        check(tablet.browser.execute_script(
            "return ['capo', 'notation', 'diagramStrip'].map(id => document.getElementById(id))"
            ".map(e => e.value === undefined ? e.hidden : e.value)") == ["5", "nashville", False],
            "the tablet's choices were not kept")
        phone.browser.refresh()
        WebDriverWait(phone.browser, 10).until(
            lambda b: len(b.find_elements(By.CSS_SELECTOR, "#diagrams .mirrored")) == 5)

        # Every kind of row, on the phone and on the tablet at a large size.
        leader.command("rows")
        phone.wait_text("song", "Rows")
        tablet.wait_text("song", "Rows")
        for _ in range(3):
            tablet.browser.find_element(By.ID, "larger").click()
        for follower, where in ((phone, "phone"), (tablet, "tablet, large")):
            follower.check_chords_readable(f"{where}, every row")
            info = follower.browser.find_elements(By.CSS_SELECTOR, "#sheet .info")
            check(len(info) == 1 and "96" in info[0].text, f"{where}: song information")
            words = follower.browser.execute_script(
                "return [...document.querySelectorAll('#sheet .under')]"
                ".map(e => e.textContent).join('')")
            check(words == "Twinkle twinkle little star, how I wonder what you are",
                  f"{where}: lyric words {words!r}")
            tab = follower.browser.execute_script("""
                const tab = document.querySelector('#sheet .tab');
                return {lines: tab.textContent.split('\\n').length,
                        height: tab.getBoundingClientRect().height,
                        line: parseFloat(getComputedStyle(tab).lineHeight),
                        scrolls: tab.scrollWidth > tab.clientWidth};""")
            check(tab["lines"] == 2 and tab["height"] < 4 * tab["line"],
                  f"{where}: the tab block wrapped: {tab}")
        check(phone.browser.execute_script(
            "return document.querySelector('#sheet .tab').scrollWidth > "
            "document.querySelector('#sheet .tab').clientWidth"),
            "the phone's tab block is cut off instead of scrolled")
        check(phone.browser.execute_script(
            "return document.querySelector('#sheet .chords').classList.contains('flow')"),
            "the phone keeps eight columns")
        check(phone.browser.execute_script(
            "return document.querySelector('#sheet .chords').getBoundingClientRect().height"
            " > 2 * document.querySelector('#sheet .cell').getBoundingClientRect().height"),
            "the phone's chord cells did not wrap onto more lines")

        # A latecomer by name and by the QR code's address: no typing, and the code is wiped
        # from the address bar.
        late = Follower(f"http://localhost:{leader.port}/#code={leader.code}", 390, 844)
        followers.append(late)
        late.wait_text("song", "Rows")
        check(late.browser.execute_script("return location.hash") == "",
              "the code stays in the address bar")

        # Sharing ends: every follower is told.
        leader.command("stop")
        phone.wait_text("status", "共有が終了しました。")
        tablet.wait_text("status", "共有が終了しました。")
        # The page keeps looking for a new sharing; a failed look changes nothing on screen.
        phone.browser.execute_script("connect()")
        WebDriverWait(phone.browser, 10).until(lambda b: b.execute_script("return socket === null"))
        check(phone.text("status") == "共有が終了しました。",
              f"after a failed reconnect the page shows {phone.text('status')!r}")

        # Sharing again in the same run keeps the code: everyone is back without typing.
        leader.command("start")
        for follower in (phone, tablet, late):
            follower.wait_text("song", "Fourth", timeout=20)
        check(not phone.browser.find_element(By.ID, "codeForm").is_displayed(),
              "the code was asked again after a restart")

        # A new code: nobody typed a wrong one, so nobody is told so.
        leader.command("newcode")
        for follower in (phone, tablet):
            follower.wait_text("status", "共有が新しくなりました。コードを入れてください。")
    finally:
        for follower in followers:
            follower.close()
        leader.close()
    print("PASS")


if __name__ == "__main__":
    main()
