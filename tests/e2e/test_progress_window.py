"""The discovery path end to end under Xvfb: the progress window's size,
place, colours (checked on screenshots, kept in build/windows/e2e-artifacts)
and drawn texts, cancellation by closing it, and the blocked, ok and fallback
outcomes. curl.exe is the scripted stand-in."""
import os
import re
import time
import unittest

from netfixtures import curl_double_env, curl_gone, install_curl
from sandbox import Sandbox, host_switches, strict_json
from screenshots import Screenshot, hex_colour
from wine import STAND_IN, Xvfb, wait_for, win_path, wine

BACKGROUND, DONE, PENDING, FAILED, LISTING = (hex_colour(c) for c in ('#1E2129', '#4ADE80', '#F59E0B', '#F87171',
                                                                      '#BEC8D7'))
# Needs discovery, lists nothing: every member's name begins with '_'.
UNLISTED = '{"_p":{"proxy-server":"socks5://u:p@127.0.0.1:9","auto-timezone":true}%s}'
DRAWN = re.compile(r'trace:text:DrawTextExW L"((?:[^"\\]|\\.)*)", -?\d+, \[\((-?\d+),(-?\d+)\)-\((-?\d+),(-?\d+)\)\] '
                   r'([0-9a-f]+)')


class DiscoveryRun(unittest.TestCase):
    def setUp(self):
        self.display = Xvfb.shared()
        self.s = Sandbox(self)
        install_curl(self, STAND_IN)

    def start_in_background(self, overlay, trace=False, **curl):
        """Starts the launcher in the background with the curl stand-in set up
        (and the outcome file asked for)."""
        self.s.write_overlay(overlay)
        answer = b'{"ip":"203.0.113.7","country_code":"FR","timezone":"Europe/Paris"}'
        env = curl_double_env(self.s.root, answer, **curl)
        if trace:
            env['WINEDEBUG'] = 'trace+text'  # what is drawn, in the launcher's errors (stderr_bytes)
        return self.s.launch_in_background(self.display, env, args=[self.s.outcome_arg])

    def window(self):
        out = wine([STAND_IN, 'rect', 'VantrelLauncher', '15000'], display=self.display, timeout=30)
        self.assertEqual(out.returncode, 0, 'no progress window')
        return strict_json(out.stdout)

    def check_size(self, overlay, height):
        proc = self.start_in_background(overlay, delay_ms=4000)
        w = self.window()
        self.assertEqual((w['left'], w['top'], w['right'] - w['left'], w['bottom'] - w['top']),
                         ((w['screen_width'] - 460) // 2, (w['screen_height'] - height) // 2, 460, height))
        self.assertEqual(w['caption'], 'Preparing Vantrel\u2026')
        self.assertEqual(w['style'] & 0x00CF0000, 0x00C80000)  # caption and system menu; no sizing, min or max
        self.assertEqual(w['ex_style'] & 0x9, 0x9)  # modal frame, topmost
        self.assertEqual(proc.wait(30), 0)


class WindowGeometry(DiscoveryRun):
    def test_centred_and_clamped_to_80_percent_of_the_screen(self):
        self.check_size(UNLISTED % '', 240)
        self.check_size(UNLISTED % ''.join(',"k%02d":%d' % (i, i + 1) for i in range(40)), 819)  # of 1024


class Painting(DiscoveryRun):
    def shot_when(self, name, w, ready, seconds=20):
        """Screenshots until `ready(glyph)` holds (bounded): what is on screen
        then does not depend on the machine's speed."""
        x, y = w['client_x'], w['client_y']
        deadline = time.monotonic() + seconds
        while True:
            shot = Screenshot(self.display, name)
            glyph = lambda row: shot.colours_in(x + 18, y + 72 + 22 * row, x + 38, y + 92 + 22 * row)
            if ready(glyph):
                return shot, glyph
            self.assertLess(time.monotonic(), deadline, 'the window never showed ' + name)

    def test_pending_done_and_listing_colours(self):
        proc = self.start_in_background(UNLISTED % ',"a":1,"bb":"x","chrome-command-line":{"--s":true}', delay_ms=8000)
        w = self.window()
        shot, glyph = self.shot_when('pending-and-done', w, lambda glyph: DONE in glyph(0))
        x, y = w['client_x'], w['client_y']
        self.assertEqual((shot.pixel(x + 3, y + 3), shot.pixel(x + 450, y + w['client_height'] - 3)),
                         (BACKGROUND, BACKGROUND))
        self.assertTrue(PENDING in glyph(1) and PENDING in glyph(3) and FAILED not in glyph(1))
        top = 72 + 4 * 22 + 12 + 18  # two overrides, then one switch after a 6-pixel gap
        for row_top in (top, top + 16, top + 32 + 6 + 18):
            self.assertIn(LISTING, shot.colours_in(x + 18, y + row_top, x + 444, y + row_top + 16), row_top)
        self.assertNotIn(LISTING, shot.colours_in(x + 18, y + top + 70, x + 444, y + w['client_height']))
        self.assertEqual(proc.wait(30), 0)

    def test_failed_step_is_red(self):
        proc = self.start_in_background(UNLISTED % '', exit=7)  # a blocked start stays 2.5 s on screen
        w = self.window()
        shot, _ = self.shot_when('failed', w, lambda glyph: FAILED in glyph(1))
        self.assertIn(FAILED, shot.colours_in(w['client_x'] + 240, w['client_y'] + 94, w['client_x'] + 444,
                                              w['client_y'] + 114))  # the red detail
        self.assertEqual(proc.wait(30), 42)

    def test_drawn_texts_hide_passwords_keep_ampersands_and_leave_labels_readable(self):
        proc = self.start_in_background('{"proxy-server":"socks5://alice:Sup3rSecret@127.0.0.1:9","auto-timezone":true,'
                                        '"a&b":"x&y","multi":{\n\t"k": 1\n},'
                                        '"chrome-command-line":{"--proxy-server":"socks5://bob:0therSecret@h:1"}}',
                                        trace=True)
        self.assertEqual(proc.wait(60), 0)
        drawn = [(m.group(1), tuple(int(m.group(i)) for i in range(2, 6)), int(m.group(6), 16))
                 for m in DRAWN.finditer(proc.stderr_bytes().decode('utf-8', 'replace'))]
        texts = '\n'.join(t for t, _, _ in drawn)
        for shown in ('socks5://alice:***@127.0.0.1:9', 'socks5://bob:***@h:1', 'x&y', r'{  \"k\": 1 }'):
            self.assertIn(shown, texts)
        self.assertFalse(re.search(r'Secret|\\n|\\t', texts))
        self.assertEqual([t for t, _, flags in drawn if not flags & 0x800], [])  # DT_NOPREFIX everywhere
        # Details (right-aligned) start right of their label, which is drawn at x = 40.
        self.assertEqual([t for t, rect, flags in drawn if flags & 0x2 and rect[0] <= 48], [])
        # Where each text stands: title, subtitle, the four steps 22 apart, the first listing's heading.
        rects = {rect for _, rect, _ in drawn}
        self.assertLessEqual({(16, 14, 444, 40), (16, 38, 444, 58), (16, 172, 444, 190)}, rects)
        self.assertEqual(sorted({rect for _, rect, flags in drawn if rect[0] == 40 and not flags & 0x2}),
                         [(40, top, 444, top + 20) for top in (72, 94, 116, 138)])


class Outcomes(DiscoveryRun):
    def test_cancel_while_probing(self):
        # A slow probe, and a failing primary probe where the fallback is
        # allowed: after the close no further request, no record, nothing
        # deleted, no Engine, and the curl in flight ends with the launcher.
        for settings, curl in (('"auto-timezone":true,"start-page":"https://x.example/"', {'delay_ms': 20000}),
                               ('"webrtc-no-leak":true,"on-proxy-fail":"fallback"', {'delay_ms': 3000, 'exit': 7})):
            with self.subTest(curl=curl):
                self.setUp()
                marker = os.path.basename(self.s.root).replace('_', '-')
                log = os.path.join(self.s.root, 'curl-calls.log')
                with open(os.path.join(self.s.profile, '.orlisk-launcher-result.json'), 'w') as f:
                    f.write('earlier\n')
                os.makedirs(os.path.join(self.s.profile, 'Default', 'Sessions'))
                proc = self.start_in_background('{"_p":{"proxy-server":"socks5://u:p@%s:9",%s}}' % (marker, settings),
                                  log=win_path(log), **curl)
                self.window()
                wait_for('curl did not start', lambda: os.path.exists(log), 30)
                self.assertEqual(wine([STAND_IN, 'close', 'VantrelLauncher', '5000'], display=self.display).returncode, 0)
                # At once: the curl in flight is ended, not waited for (the
                # launcher's own wait for its worker is 6 s; the bound leaves
                # a busy machine a second to end two processes).
                curl_gone(marker, 3)
                self.assertEqual(proc.wait(3), 0)
                with open(log) as f:
                    self.assertEqual(len(f.readlines()), 1)  # no fallback request
                self.assertIsNone(self.s.received(timeout=3))
                with open(os.path.join(self.s.profile, '.orlisk-launcher-result.json')) as f:
                    self.assertEqual(f.read(), 'earlier\n')
                self.assertIsNone(self.s.record('error'))
                self.assertTrue(os.path.isdir(os.path.join(self.s.profile, 'Default', 'Sessions')))
                told = self.s.outcome()
                self.assertEqual((told['outcome'], told['exit_code'], told['engine_pid'], told['result_record_written'],
                                  told['curl_exit_code'], told['cleaning']), ('cancelled', 0, None, False, None, 'not_done'))

    def test_failed_discovery_blocks_or_falls_back(self):
        for fallback, exit_code, error in ((False, 7, 'PROXY_UNREACHABLE'), (True, 28, 'PROXY_TIMEOUT')):
            with self.subTest(fallback=fallback):
                self.setUp()
                os.makedirs(os.path.join(self.s.profile, 'Default', 'Sessions'))
                proc = self.start_in_background(UNLISTED % (',"close-previous-tabs":true' + (
                    ',"on-proxy-fail":"fallback"' if fallback else '')), exit=exit_code)
                self.assertEqual(proc.wait(30), 0 if fallback else 42)
                record = self.s.record('result')
                self.assertEqual((record['status'], record['ip'], record['provider'], record['error_code'],
                                  record['message']),
                                 ('ok', '', 'kestrin', '', '') if fallback else
                                 ('blocked', '', 'kestrin', 'PROXY_BLOCKED', 'see .orlisk-launcher-error.json for details'))
                self.assertEqual((self.s.record('error')['error_code'], self.s.record('error')['curl_exit_code']),
                                 (error, exit_code))
                self.assertEqual(os.path.isdir(os.path.join(self.s.profile, 'Default', 'Sessions')), not fallback)
                got = self.s.received(timeout=30 if fallback else 3)
                self.assertEqual(got['command_line'] if got else None, self.s.expected_engine_line(
                    self.s.profile_arg + ' ' + self.s.outcome_arg, host_switches() + ' chrome://version')
                                 if fallback else None)
                told = self.s.outcome()
                self.assertEqual((told['outcome'], told['engine_pid'], told['status'], told['error_code'],
                                  told['curl_exit_code'], told['cleaning']),
                                 ('started', got['pid'], 'ok', '', 28, 'done') if fallback else
                                 ('blocked', None, 'blocked', 'PROXY_BLOCKED', 7, 'not_done'))

    def test_huge_listing_still_starts(self):
        start = time.monotonic()
        proc = self.start_in_background(UNLISTED % ''.join(',"k%06d":%d' % (i, i + 1) for i in range(200000)))
        self.assertEqual(proc.wait(60), 0)
        self.assertLess(time.monotonic() - start, 45)  # painting every row would take minutes
        self.assertEqual(self.s.record('result')['status'], 'ok')
