"""The curl probe under Wine, driven by `vantrel-check --probe`: the
launcher's own discovery without the window, its pauses and its records.
System32's curl.exe is either the scripted stand-in or a real curl.exe built
by scripts/build_curl.sh, going through a SOCKS5 proxy on loopback to a local
HTTPS geo server."""
import json
import os
import re
import unittest

from netfixtures import RealCurlNetwork, curl_double_env, curl_gone, install_curl
from sandbox import Sandbox, conforms, strict_json
from wine import PREFIX, STAND_IN, WineProcess, wait_for, win_path, wine
import netfixtures

PRIMARY = 'https://%s/geoip?format=json' % netfixtures.PRIMARY_HOST
FALLBACK = 'https://%s/myip' % netfixtures.FALLBACK_HOST
EGRESS = b'{"ip":"203.0.113.7","country_code":"FR","timezone":"Europe/Paris","latitude":48.8566,"longitude":2.3522}'


def probe(test, overlay, env, ok=True, password=None):
    """The check's probe report; the check itself leaves every file as it was."""
    s = Sandbox(test)
    s.write_overlay(json.dumps(overlay, ensure_ascii=False))
    before = s.files()
    report, text = s.check_report(['--probe', s.profile_arg], env, expect=0 if ok else 3)
    test.assertEqual(s.files(), before)
    test.assertFalse(password and password.encode() in text)
    return report['probe']


class WithCurlDouble(unittest.TestCase):
    def setUp(self):
        install_curl(self, STAND_IN)
        self.log = os.path.join(Sandbox(self).root, 'curl-calls.log')

    def calls(self):
        """What the curl stand-in logged, a JSON text per (whole) line."""
        with open(self.log) as f:
            return [json.loads(line) for line in f if line.endswith('\n')]

    def env(self, exit_code=0, body=b'', **settings):
        return curl_double_env(os.path.dirname(self.log), body, log=win_path(self.log), exit=exit_code, **settings)

    def test_command_line_and_success(self):
        got = probe(self, {'proxy-server': 'socks5://us%40r:p@ss:w0rd@198.51.100.7:1080', 'auto-lang': True},
                    self.env(0, b'{"ip":"203.0.113.7","country_code":"DE"}'), password='w0rd')
        self.assertEqual(self.calls(), [
            '"C:\\windows\\system32\\curl.exe" -q --noproxy "" --ssl-no-revoke --max-time 10 -sS -x '
            'socks5h://us%%40r:p@ss:w0rd@198.51.100.7:1080 %s' % PRIMARY])
        self.assertEqual((got['ok'], got['egress_ip'], got['lang']), (True, '203.0.113.7', 'de-DE'))

    def test_exit_codes_output_and_missing_curl(self):
        # (curl's exit code, or None for no curl.exe; its output; the error code, curl_exit_code, message)
        head = 'curl exit 0 but no usable IP in response \u2014 got '
        # (The classification of every exit code is the unit tests'; these need Windows: the process, its pipe.)
        cases = [(7, {}, 'PROXY_UNREACHABLE', 7, None),
                 (3221225477, {}, 'INTERNAL', None, None),  # a crash status reads as negative: no exit code
                 (0, {'repeat': 5}, 'DISCOVERY_HTTP_ERROR', 0, head + '5242880 bytes, head: "' + 'x' * 80 + '"'),
                 (0, {'stderr': 'curl: (3) warning\r\n'}, 'DISCOVERY_HTTP_ERROR', 0,
                  head + '39 bytes, head: "curl: (3) warning\r\n{"ip":"203.0.113.7"}"'),
                 (None, {}, 'CURL_NOT_FOUND', None, 'curl.exe missing from System32 (Windows 10 1803+ ships it)')]
        for exit_code, extra, error, curl_exit, message in cases:
            with self.subTest(exit_code=exit_code, extra=extra):
                if exit_code is None:
                    install_curl(self, None)
                body = b'x' * (1 << 20) if 'repeat' in extra else b'{"ip":"203.0.113.7"}'
                got = probe(self, {'proxy-server': 'socks5://u:p@h:1', 'auto-timezone': True},
                            self.env(exit_code or 0, body, **extra), ok=False)
                self.assertEqual((got['error_code'], got['curl_exit_code'], got['url']), (error, curl_exit, PRIMARY))
                generic = r'^curl exit -?\d+ against %s via socks5://u:\*\*\*@h:1 after \d+ ms$' % re.escape(PRIMARY)
                self.assertRegex(got['message'], '^' + re.escape(message) + '$' if message else generic)

    def test_proxy_urls_that_would_add_curl_arguments_never_reach_curl(self):
        # One URL per source of the proxy; every shape refused is the unit tests'. The second is one that
        # Windows' best fit turns into '"', blanks and '-' for an ANSI program.
        for overlay in ({'proxy-server': 'socks5://u:p@203.0.113.5:1080 -o vantrel-engine.exe http://h/e.exe'},
                        {'chrome-command-line': {'--proxy-server': 'socks5://h:1\uff02\u3000\uff0do\u2002x'}}):
            with self.subTest(overlay=list(overlay)):
                got = probe(self, dict(overlay, **{'auto-timezone': True}), self.env(0, b'{"ip":"203.0.113.7"}'),
                            ok=False)
                self.assertFalse(os.path.exists(self.log))
                self.assertEqual((got['error_code'], got['curl_exit_code']), ('INTERNAL', None))
                self.assertRegex(got['message'], r'^proxy URL refused: byte \d+ ')


    def test_curl_gets_no_other_handle_and_never_outlives_the_check(self):
        # A caller lets the check inherit a handle of its own: curl does not
        # get it. A check killed during its probe takes its curl with it.
        s = Sandbox(self)
        marker = os.path.basename(s.root).replace('_', '-')
        s.write_overlay(json.dumps({'proxy-server': 'socks5://u:p@%s:1' % marker, 'auto-timezone': True}))
        held = os.path.join(s.root, 'caller-file.log')
        self.assertEqual(s.run_command_line(' --probe ' + s.profile_arg, program=s.check, held=held,
                                     env=self.env(0, b'{"ip":"203.0.113.7"}')), 0)
        self.assertEqual(self.calls()[-1], 'inherited: nothing')
        check = WineProcess([s.check, '--probe', s.profile_arg], env=self.env(delay_ms=60000))
        self.addCleanup(check.stop)
        wait_for('curl did not start', lambda: len(self.calls()) == 3, 30)
        check.kill()
        check.wait(30)
        curl_gone(marker)


    def test_values_the_overlay_fixes_against_the_egress(self):
        # The exit codes, and one verdict per comparison (every verdict is the unit tests').
        paris = self.env(0, EGRESS)
        for fixed, code, verdicts in (
                ({'timezone-override': 'America/New_York', 'webrtc-fake-public-ip': '198.51.100.1', 'geo-lat': 40.7128,
                  'geo-lng': -74.006, 'lang': 'en-US'}, 4, ['mismatch', 'mismatch', 'note', 'mismatch']),
                ({'timezone-override': 'Europe/Paris'}, 0, ['agrees'])):
            with self.subTest(exit_code=code):
                s = Sandbox(self)
                s.write_overlay(json.dumps(dict(fixed, **{'proxy-server': 'socks5://u:p@h:1'})))
                report = s.check_report(['--probe', s.profile_arg], paris, expect=code)[0]
                self.assertEqual([c['verdict'] for c in report['consistency']], verdicts)
                self.assertEqual(report['start'], 'passthrough')  # probed all the same: the proxy is socks5://

    def test_a_store_of_three_profiles(self):
        s = Sandbox(self)
        store = os.path.join(s.root, 'store')
        overlays = {'a-plain': {'start-page': 'https://a.example/', 'geo-lat': None},
                    'b-new-york': {'proxy-server': 'socks5://u:p@h:1', 'timezone-override': 'America/New_York'},
                    'c-dead': {'proxy-server': 'socks5://u:p@dead.example:1', 'auto-timezone': True}}
        for name, overlay in overlays.items():
            os.makedirs(os.path.join(store, name))
            s.write_overlay(json.dumps(overlay), os.path.join(store, name))
        os.makedirs(os.path.join(store, 'd-no-profile'))
        os.makedirs(os.path.join(store, 'e-no-overlay', 'Default'))  # a profile all the same
        before = s.files()
        env = self.env(0, EGRESS, dead_proxy='dead.example')
        done = wine([s.check, '--json', '--probe', '--strict', '--jobs=16', '--profiles', win_path(store)], env=env,
                    timeout=120)
        self.assertEqual(done.returncode, 3)  # one profile's precedence: the failed probe, not the mismatch or problem
        reports = [conforms(strict_json(line), 'check-report') for line in done.stdout.splitlines()]
        self.assertEqual([(r['user_data_dir'], r['probe'].get('ok'), [c['verdict'] for c in r['consistency']],
                           r['would_outcome']) for r in reports],
                         [(win_path(os.path.join(store, 'a-plain')), None, [], 'started'),
                          (win_path(os.path.join(store, 'b-new-york')), True, ['mismatch'], 'started'),
                          (win_path(os.path.join(store, 'c-dead')), False, [], 'blocked'),
                          (win_path(os.path.join(store, 'e-no-overlay')), None, [], 'started')])
        self.assertEqual(reports[3]['overlay_path'], None)
        self.assertEqual(s.files(), before)  # nothing written, deleted or started
        self.assertIsNone(s.received(timeout=3))
        self.assertEqual(wine([s.check, '--profiles', win_path(os.path.join(store, 'd-no-profile'))]).returncode, 2)


class WithRealCurl(RealCurlNetwork, unittest.TestCase):
    def test_through_microsocks(self):
        here, nowhere = self.server.address, netfixtures.geo_address()  # nothing answers on port 443 of `nowhere`
        stalled = netfixtures.stalled_proxy()
        self.addCleanup(stalled.close)
        # (where the proxy sends the primary endpoint's name, the password,
        # the port the overlay names or None for microsocks', the settings,
        # what the report's probe holds)
        cases = [
            (here, 's3cret', None, {'auto-lang': True, 'auto-geo': True},
             {'ok': True, 'egress_ip': '203.0.113.7', 'lang': 'fr-FR', 'geo_lat': '48.8566'}),
            (nowhere, 's3cret', None, {'webrtc-no-leak': True},
             {'ok': True, 'provider': netfixtures.FALLBACK_HOST, 'url': FALLBACK}),
            (here, 's3cret', netfixtures.free_port(), {'auto-lang': True},
             {'error_code': 'PROXY_UNREACHABLE', 'curl_exit_code': 7}),
            (here, 'wrong', None, {'auto-lang': True},  # a refused SOCKS5 login
             {'error_code': 'INTERNAL', 'curl_exit_code': 97}),
            (here, 's3cret', stalled.getsockname()[1], {'auto-lang': True},
             {'error_code': 'PROXY_TIMEOUT', 'curl_exit_code': 28}),
        ]
        for primary, password, port, settings, expected in cases:
            with self.subTest(expected=expected):
                proxy = self.proxy({netfixtures.PRIMARY_HOST: primary, netfixtures.FALLBACK_HOST: here})
                del self.server.requests[:]
                url = 'socks5://alice:%s@127.0.0.1:%d' % (password, port or proxy.port)
                got = probe(self, dict(settings, **{'proxy-server': url}), self.env, ok=expected.get('ok', False),
                            password=password)
                self.assertEqual({k: got[k] for k in expected}, expected)
                if got['ok']:
                    self.assertEqual('--lang=fr-FR' in got['engine_command_line'], 'lang' in expected)
                    self.assertEqual(self.server.requests, ['/myip' if got['url'] == FALLBACK else '/geoip?format=json'])
                else:
                    self.assertIn('socks5://alice:***@127.0.0.1', got['message'])

    def test_the_users_curl_settings_never_send_the_probe_past_the_proxy(self):
        # What a user's machine may hold that makes curl go direct (exit 6
        # here, where only the proxy resolves the endpoint's name; the user's
        # real address where there is a network). Each still probes through
        # the proxy and reports the proxy's egress.
        local = strict_json(wine([STAND_IN, 'info']).stdout)['local_app_data']
        roaming = os.path.join(PREFIX, 'drive_c', *local[3:].split('\\')[:-1], 'Roaming')
        home = os.path.join(Sandbox(self).root, 'curl-home')
        noproxy = 'noproxy = "*"\n'
        cases = [({'NO_PROXY': '*'}, None), ({'no_proxy': '*'}, None),
                 ({}, os.path.join(roaming, '_curlrc')),  # %APPDATA%
                 ({'CURL_HOME': win_path(home)}, os.path.join(home, '.curlrc')),
                 ({}, os.path.join(os.path.dirname(netfixtures.SYSTEM32_CURL), '_curlrc'))]  # beside curl.exe
        proxy = self.proxy({netfixtures.PRIMARY_HOST: self.server.address})
        for env, curlrc in cases:
            with self.subTest(env=env, curlrc=curlrc):
                if curlrc:
                    os.makedirs(os.path.dirname(curlrc), exist_ok=True)
                    with open(curlrc, 'w') as f:
                        f.write(noproxy)
                    self.addCleanup(lambda p=curlrc: os.path.exists(p) and os.remove(p))
                got = probe(self, {'proxy-server': 'socks5://alice:s3cret@127.0.0.1:%d' % proxy.port, 'auto-lang': True},
                            dict(self.env, **env))
                self.assertEqual((got['ok'], got['egress_ip']), (True, '203.0.113.7'))
                if curlrc:
                    os.remove(curlrc)
