"""The discovery path end to end under Xvfb: the progress window's size,
place and colours (checked on screenshots, kept in build/windows/
e2e-artifacts), cancellation by closing the window, and the blocked, ok and
fallback outcomes. curl.exe is the scripted double."""
import os
import re
import subprocess
import time

import unittest

from harness import (STAND_IN, WINE, Sandbox, Screenshot, Xvfb, hex_colour, host_switches, install_curl, strict_json,
                     wine, wine_env, win_path)

BACKGROUND = hex_colour('#1E2129')
DONE = hex_colour('#4ADE80')
PENDING = hex_colour('#F59E0B')
FAILED = hex_colour('#F87171')
LISTING = hex_colour('#BEC8D7')

# Needs discovery, lists nothing: every member's name begins with '_'.
UNLISTED = '{"_p":{"proxy-server":"socks5://u:p@127.0.0.1:9","auto-timezone":true}%s}'


class DiscoveryRun(unittest.TestCase):
    display = None

    def setUp(self):
        if self.display is None:
            self.display = Xvfb.shared()
        self.s = Sandbox(self)
        install_curl(self, STAND_IN)
        self.body = os.path.join(self.s.root, 'body')
        with open(self.body, 'wb') as f:
            f.write(b'{"ip":"203.0.113.7","country_code":"FR","timezone":"Europe/Paris"}')

    def start(self, overlay, **curl):
        """Starts the launcher in the background with the curl double set up."""
        self.s.write_overlay(overlay)
        env = {'CURL_DOUBLE_BODY': win_path(self.body)}
        env.update({'CURL_DOUBLE_' + k.upper(): str(v) for k, v in curl.items()})
        proc = subprocess.Popen([WINE, self.s.launcher, self.s.profile_arg], env=wine_env(self.display, env),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        return proc

    def window(self):
        out = wine([STAND_IN, 'rect', 'VantrelLauncher', '15000'], display=self.display, timeout=30)
        self.assertEqual(out.returncode, 0, 'no progress window')
        return strict_json(out.stdout)

    def error_record(self):
        path = os.path.join(self.s.profile, '.orlisk-launcher-error.json')
        if not os.path.exists(path):
            return None
        with open(path, 'rb') as f:
            return strict_json(f.read())


class GeometryChecks:
    def check_size(self, overlay, height):
        proc = self.start(overlay, delay_ms=4000)
        w = self.window()
        self.assertEqual((w['right'] - w['left'], w['bottom'] - w['top']), (460, height))
        self.assertEqual((w['left'], w['top']),
                         ((w['screen_width'] - 460) // 2, (w['screen_height'] - height) // 2))
        self.assertEqual(w['caption'], 'Preparing Vantrel\u2026')
        self.assertEqual(w['style'] & 0x00CF0000, 0x00C80000)  # caption and system menu; no sizing, min or max
        self.assertEqual(w['ex_style'] & 0x9, 0x9)  # modal frame, topmost
        self.assertEqual(proc.wait(30), 0)
        return w


class WindowGeometry(GeometryChecks, DiscoveryRun):
    def test_sizes_for_listings(self):
        cases = [
            (UNLISTED % '', 240),
            (UNLISTED % ',"a":1,"b":2,"c":"x"', 264 + 18 + 3 * 16),
            (UNLISTED % ',"chrome-command-line":{"--a":1}', 264 + 18 + 16),
            (UNLISTED % ',"a":1,"b":2,"chrome-command-line":{"--a":1,"--b":2}', 264 + 18 + 32 + 18 + 32 + 6),
        ]
        for overlay, height in cases:
            with self.subTest(height=height):
                self.check_size(overlay, height)


class SmallScreen(GeometryChecks, DiscoveryRun):
    def setUp(self):
        self.xvfb = Xvfb(800, 400)
        self.addCleanup(self.xvfb.stop)
        self.display = self.xvfb.display
        super().setUp()

    def test_height_clamped_to_80_percent(self):
        members = ','.join('"k%02d":%d' % (i, i + 1) for i in range(20))
        self.check_size(UNLISTED % (',' + members), 320)


class Painting(DiscoveryRun):
    def shot_when(self, name, w, ready, seconds=20):
        """Screenshots until `ready(shot, glyph)` holds (bounded): what is on
        screen then does not depend on the machine's speed."""
        x, y = w['client_x'], w['client_y']
        deadline = time.monotonic() + seconds
        while True:
            shot = Screenshot(self.display, name)
            glyph = lambda row: shot.colours_in(x + 18, y + 72 + 22 * row, x + 38, y + 92 + 22 * row)
            if ready(shot, glyph):
                return shot
            self.assertLess(time.monotonic(), deadline, 'the window never showed ' + name)

    def test_pending_done_and_listing_colours(self):
        proc = self.start(UNLISTED % ',"a":1,"bb":"x","chrome-command-line":{"--s":true}', delay_ms=8000)
        w = self.window()
        shot = self.shot_when('pending-and-done', w, lambda shot, glyph: DONE in glyph(0))
        x, y = w['client_x'], w['client_y']
        glyph = lambda row: shot.colours_in(x + 18, y + 72 + 22 * row, x + 38, y + 92 + 22 * row)
        self.assertEqual((shot.pixel(x + 3, y + 3), shot.pixel(x + 450, y + w['client_height'] - 3)),
                         (BACKGROUND, BACKGROUND))
        self.assertIn(PENDING, glyph(1))
        self.assertIn(PENDING, glyph(3))
        self.assertNotIn(FAILED, glyph(1))
        # Listing rows: two overrides, then one switch after a 6-pixel gap.
        top = 72 + 4 * 22 + 12 + 18
        for row_top in (top, top + 16, top + 32 + 6 + 18):
            self.assertIn(LISTING, shot.colours_in(x + 18, y + row_top, x + 444, y + row_top + 16), row_top)
        self.assertNotIn(LISTING, shot.colours_in(x + 18, y + top + 32 + 6 + 18 + 16, x + 444,
                                                  y + w['client_height']))
        self.assertEqual(proc.wait(30), 0)

    def test_failed_step_is_red(self):
        # A blocked start keeps the window 2.5 s after the failure.
        proc = self.start(UNLISTED % '', exit=7)
        w = self.window()
        shot = self.shot_when('failed', w, lambda shot, glyph: FAILED in glyph(1))
        x, y = w['client_x'], w['client_y']
        self.assertIn(FAILED, shot.colours_in(x + 240, y + 94, x + 444, y + 114))  # the red detail
        self.assertEqual(proc.wait(30), 42)


DRAWN = re.compile(r'trace:text:DrawTextExW L"((?:[^"\\]|\\.)*)", -?\d+, \[\((-?\d+),(-?\d+)\)-\((-?\d+),(-?\d+)\)\] ([0-9a-f]+)')


class DrawnTexts(DiscoveryRun):
    """What the window drew, from Wine's trace of DrawTextExW."""

    def test_no_password_no_prefix_and_details_beside_labels(self):
        self.s.write_overlay(
            '{"proxy-server":"socks5://alice:Sup3rSecret@127.0.0.1:9","auto-timezone":true,"a&b":"x&y",'
            '"multi":{\n\t"k": 1\n},"chrome-command-line":{"--proxy-server":"socks5://bob:0therSecret@h:1"}}')
        trace = os.path.join(self.s.root, 'trace.txt')
        env = {'CURL_DOUBLE_BODY': win_path(self.body), 'WINEDEBUG': 'trace+text'}
        with open(trace, 'wb') as err:
            code = subprocess.run([WINE, self.s.launcher, self.s.profile_arg], env=wine_env(self.display, env),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err, timeout=60)
        self.assertEqual(code.returncode, 0)
        with open(trace, encoding='utf-8', errors='replace') as f:
            drawn = [(m.group(1), [int(m.group(i)) for i in range(2, 6)], int(m.group(6), 16))
                     for m in DRAWN.finditer(f.read())]
        texts = [t for t, _, _ in drawn]
        self.assertTrue(any('socks5://alice:***@127.0.0.1:9' in t for t in texts), texts)
        self.assertTrue(any('socks5://bob:***@h:1' in t for t in texts), texts)
        self.assertFalse([t for t in texts if 'Secret' in t or '\\n' in t or '\\t' in t])
        self.assertTrue(any('x&y' in t for t in texts))
        self.assertFalse([t for t, _, flags in drawn if not flags & 0x800])  # DT_NOPREFIX everywhere
        # Details (right-aligned) start right of their label, which is drawn at x = 40.
        details = [rect for _, rect, flags in drawn if flags & 0x2]
        self.assertTrue(details)
        self.assertFalse([rect for rect in details if rect[0] <= 40 + 8])


class Outcomes(DiscoveryRun):
    def test_cancel_while_probing(self):
        with open(os.path.join(self.s.profile, '.orlisk-launcher-result.json'), 'w') as f:
            f.write('earlier\n')
        os.makedirs(os.path.join(self.s.profile, 'Default', 'Sessions'))
        proc = self.start(UNLISTED % ',"start-page":"https://x.example/"', delay_ms=20000)
        self.window()
        closed = wine([STAND_IN, 'close', 'VantrelLauncher', '5000'], display=self.display)
        self.assertEqual(closed.returncode, 0)
        start = time.monotonic()
        self.assertEqual(proc.wait(30), 0)
        self.assertLess(time.monotonic() - start, 14)  # the worker's probe would take 20 s
        self.assertIsNone(self.s.received(timeout=3))
        with open(os.path.join(self.s.profile, '.orlisk-launcher-result.json')) as f:
            self.assertEqual(f.read(), 'earlier\n')
        self.assertTrue(os.path.isdir(os.path.join(self.s.profile, 'Default', 'Sessions')))

    def test_blocked(self):
        os.makedirs(os.path.join(self.s.profile, 'Default', 'Sessions'))
        proc = self.start(UNLISTED % ',"close-previous-tabs":true', exit=7)
        self.assertEqual(proc.wait(30), 42)
        record = self.s.result_record()
        self.assertEqual((record['status'], record['error_code'], record['message']),
                         ('blocked', 'PROXY_BLOCKED', 'see .orlisk-launcher-error.json for details'))
        self.assertEqual(self.error_record()['error_code'], 'PROXY_UNREACHABLE')
        self.assertIsNone(self.s.received(timeout=3))
        self.assertTrue(os.path.isdir(os.path.join(self.s.profile, 'Default', 'Sessions')))

    def test_ok_with_overrides(self):
        with open(os.path.join(self.s.profile, '.orlisk-launcher-error.json'), 'w') as f:
            f.write('stale\n')
        proc = self.start('{"proxy-server":"socks5://u:p@127.0.0.1:9","auto-timezone":true,"auto-lang":true,'
                          '"webrtc-no-leak":true}')
        self.assertEqual(proc.wait(30), 0)
        record = self.s.result_record()
        self.assertEqual((record['status'], record['ip'], record['provider'], record['lang']),
                         ('ok', '203.0.113.7', 'kestrin', 'fr-FR'))
        self.assertIsNone(self.error_record())  # the stale one was deleted
        self.assertEqual(
            self.s.received()['command_line'],
            self.s.expected_engine_line(
                self.s.profile_arg,
                '--webrtc-fake-public-ip=203.0.113.7 --force-webrtc-ip-handling-policy=default'
                ' --timezone-override=Europe/Paris --lang=fr-FR --accept-language=fr-FR,fr;q=0.9,en;q=0.8 '
                + host_switches() + ' chrome://version'))

    def test_huge_listing_still_starts(self):
        members = ','.join('"k%06d":%d' % (i, i + 1) for i in range(200000))
        start = time.monotonic()
        proc = self.start(UNLISTED % (',' + members))
        self.assertEqual(proc.wait(60), 0)
        self.assertLess(time.monotonic() - start, 45)  # painting every row would take minutes
        self.assertEqual(self.s.result_record()['status'], 'ok')

    def test_fallback_starts_without_overrides(self):
        proc = self.start(UNLISTED % ',"on-proxy-fail":"fallback"', exit=28)
        self.assertEqual(proc.wait(30), 0)
        record = self.s.result_record()
        self.assertEqual((record['status'], record['ip'], record['provider'], record['error_code']),
                         ('ok', '', 'kestrin', ''))
        self.assertEqual(self.error_record()['error_code'], 'PROXY_TIMEOUT')
        self.assertEqual(self.s.received()['command_line'],
                         self.s.expected_engine_line(self.s.profile_arg, host_switches() + ' chrome://version'))
