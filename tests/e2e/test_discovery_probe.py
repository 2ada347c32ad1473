"""The curl probe and the discovery worker under Wine, without the progress
window: tests/tools/probe_driver.exe runs the worker's logic with the real
probe and prints what it left. curl.exe in the prefix's System32 is either
the scripted double (tests/tools/curl_double.cpp) or a real curl.exe built by
scripts/build_curl.sh, going through a SOCKS5 proxy on loopback to a local
HTTPS geo server."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import BUILD, CURL_DOUBLE_EXE, WORK, LauncherTest, install_curl, strict_json, wine, win_path
import netfixtures

PROBE_DRIVER = os.path.join(BUILD, 'tools', 'probe_driver.exe')
PRIMARY = 'https://%s/geoip?format=json' % netfixtures.PRIMARY_HOST
FALLBACK = 'https://%s/myip' % netfixtures.FALLBACK_HOST
SOURCE = os.environ.get('VANTREL_SOURCE_DIR', os.path.join(os.path.dirname(__file__), '..', '..'))


class ProbeRun(LauncherTest):
    def setUp(self):
        os.makedirs(WORK, exist_ok=True)
        self.dir = tempfile.mkdtemp(prefix='probe-', dir=WORK)
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.record = os.path.join(self.dir, '.orlisk-launcher-error.json')

    def drive(self, overlay, env=None, timeout=60):
        path = os.path.join(self.dir, 'command-line.json')
        with open(path, 'w') as f:
            f.write(json.dumps(overlay))
        out = wine([PROBE_DRIVER, win_path(path), win_path(self.record)], env=env, timeout=timeout)
        self.assertEqual(out.returncode, 0, out.stderr[-2000:])
        return strict_json(out.stdout)

    def error_record(self):
        if not os.path.exists(self.record):
            return None
        with open(self.record, 'rb') as f:
            data = f.read()
        self.assertTrue(data.endswith(b'}\n'))
        return strict_json(data)


class WithCurlDouble(ProbeRun):
    def setUp(self):
        super().setUp()
        install_curl(self, CURL_DOUBLE_EXE)
        self.log = os.path.join(self.dir, 'curl-calls.log')
        self.body = os.path.join(self.dir, 'body')

    def env(self, exit_code=0, body=b'', **extra):
        with open(self.body, 'wb') as f:
            f.write(body)
        env = {'CURL_DOUBLE_LOG': win_path(self.log), 'CURL_DOUBLE_EXIT': str(exit_code),
               'CURL_DOUBLE_BODY': win_path(self.body)}
        env.update({k: str(v) for k, v in extra.items()})
        return env

    def calls(self):
        with open(self.log) as f:
            return [json.loads(line) for line in f]

    def test_command_line_and_success(self):
        got = self.drive({'proxy-server': 'socks5://us%40r:p@ss:w0rd@198.51.100.7:1080', 'auto-timezone': True,
                          'auto-lang': True},
                         self.env(0, b'{"ip":"203.0.113.7","country_code":"DE","timezone":"Europe/Berlin"}'))
        curl = 'C:\\windows\\system32\\curl.exe'
        self.assertEqual(self.calls(), ['"%s" --max-time 10 -sS -x socks5h://us%%40r:p@ss:w0rd@198.51.100.7:1080 %s'
                                        % (curl, PRIMARY)])
        self.assertEqual((got['ip'], got['provider'], got['lang'], got['timezone_override']),
                         ('203.0.113.7', 'kestrin', 'de-DE', 'Europe/Berlin'))
        self.assertEqual(got['rows'][1], {'detail': '203.0.113.7', 'done': True, 'failed': False})
        self.assertIsNone(self.error_record())

    def test_exit_code_classes(self):
        cases = [(7, 'PROXY_UNREACHABLE', 7), (28, 'PROXY_TIMEOUT', 28), (56, 'PROXY_AUTH_FAILED', 56),
                 (67, 'PROXY_AUTH_FAILED', 67), (97, 'INTERNAL', 97), (6, 'INTERNAL', 6),
                 (3221225477, 'INTERNAL', -1073741819)]
        for exit_code, error, signed in cases:
            with self.subTest(exit_code=exit_code):
                got = self.drive({'proxy-server': 'socks5://u:p@h:1', 'auto-timezone': True},
                                 self.env(exit_code, b'{"ip":"203.0.113.7"}'))
                record = self.error_record()
                self.assertEqual(record['error_code'], error)
                # A crash status reads as negative: then the record has no
                # exit code member, and the message shows the negative number.
                self.assertEqual(record.get('curl_exit_code'), signed if signed >= 0 else None)
                self.assertRegex(record['message'], r'^curl exit %d against %s via socks5://u:p@h:1 after \d+ ms$'
                                 % (signed, PRIMARY.replace('?', r'\?')))
                self.assertEqual([k for k in record if k != 'curl_exit_code' or signed >= 0],
                                 ['schema', 'ts', 'step', 'error_code', 'message', 'proxy', 'discovery_url']
                                 + (['curl_exit_code'] if signed >= 0 else []) + ['elapsed_ms', 'launcher_version'])
                self.assertTrue(got['blocked'])
                self.assertEqual(got['rows'][1]['detail'], 'BLOCKED: ' + error)

    def test_five_megabytes_of_output(self):
        got = self.drive({'proxy-server': 'socks5://h:1', 'auto-timezone': True},
                         self.env(0, b'x' * 1024 * 1024, CURL_DOUBLE_REPEAT=5))
        record = self.error_record()
        self.assertEqual(record['error_code'], 'DISCOVERY_HTTP_ERROR')
        self.assertEqual(record['message'], 'curl exit 0 but no usable IP in response \u2014 got 5242880 bytes, '
                                            'head: "' + 'x' * 80 + '"')
        self.assertEqual(got['ip'], '')

    def test_stderr_before_json(self):
        self.drive({'proxy-server': 'socks5://h:1', 'auto-timezone': True, 'on-proxy-fail': 'fallback'},
                   self.env(0, b'{"ip":"203.0.113.7"}', CURL_DOUBLE_STDERR='curl: (3) warning\r\n'))
        record = self.error_record()
        self.assertEqual(record['error_code'], 'DISCOVERY_HTTP_ERROR')
        self.assertEqual(record['message'], 'curl exit 0 but no usable IP in response \u2014 got 39 bytes, '
                                            'head: "curl: (3) warning\\r\\n{\\"ip\\":\\"203.0.113.7\\"}"'
                         .replace('\\r\\n', '\r\n').replace('\\"', '"'))

    def test_fallback_for_webrtc_only(self):
        got = self.drive({'proxy-server': 'socks5://h:1', 'webrtc-no-leak': True},
                         self.env(28, b'', CURL_DOUBLE_EXIT_MYIP=0, CURL_DOUBLE_BODY_MYIP=win_path(self.body + '2')))
        # (the fallback's body file does not exist: an empty answer)
        self.assertEqual([c.split()[-1] for c in self.calls()], [PRIMARY, FALLBACK])
        record = self.error_record()
        self.assertEqual(record['discovery_url'], FALLBACK)
        self.assertEqual(record['error_code'], 'DISCOVERY_HTTP_ERROR')
        self.assertEqual(got['provider'], netfixtures.FALLBACK_HOST)

    def test_proxy_urls_that_would_add_curl_arguments_never_reach_curl(self):
        for proxy in ('socks5://u:p@203.0.113.5:1080 -o vantrel-engine.exe http://203.0.113.5/e.exe',
                      'socks5://h:1\t-K \\\\host\\share\\c.txt', 'socks5://h:1" -m 0'):
            for where in ('proxy-server', 'chrome-command-line'):
                with self.subTest(proxy=proxy, where=where):
                    overlay = ({'proxy-server': proxy} if where == 'proxy-server'
                               else {'chrome-command-line': {'--proxy-server': proxy}})
                    got = self.drive(dict(overlay, **{'auto-timezone': True}), self.env(0, b'{"ip":"203.0.113.7"}'))
                    self.assertFalse(os.path.exists(self.log))
                    record = self.error_record()
                    self.assertEqual(record['error_code'], 'INTERNAL')
                    self.assertRegex(record['message'], r'^proxy URL refused: byte \d+ ')
                    self.assertEqual((got['blocked'], got['rows'][1]['detail']), (True, 'BLOCKED: INTERNAL'))

    def test_curl_missing(self):
        install_curl(self, None)
        got = self.drive({'proxy-server': 'socks5://h:1', 'auto-geo': True, 'on-proxy-fail': 'fallback'})
        record = self.error_record()
        self.assertEqual(record['error_code'], 'CURL_NOT_FOUND')
        self.assertEqual(record['message'], 'curl.exe missing from System32 (Windows 10 1803+ ships it)')
        self.assertNotIn('curl_exit_code', record)
        self.assertEqual(record['elapsed_ms'], 0)
        self.assertFalse(got['blocked'])
        self.assertEqual(got['rows'][1]['detail'], 'WARN: CURL_NOT_FOUND \u2014 chrome will fall back')


def real_curl():
    """The real curl.exe, built (or taken from the cache) by scripts/build_curl.sh."""
    out = subprocess.run(['bash', os.path.join(SOURCE, 'scripts', 'build_curl.sh')], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=1200)
    path = out.stdout.decode().strip().splitlines()[-1] if out.returncode == 0 and out.stdout.strip() else ''
    return path if path and os.path.exists(path) else None


class WithRealCurl(ProbeRun):
    @classmethod
    def setUpClass(cls):
        cls.curl = real_curl()
        if cls.curl is None:
            raise unittest.SkipTest('no Windows curl.exe could be built')
        cls.certs = netfixtures.make_certificates(os.path.join(WORK, 'certs'))

    def setUp(self):
        super().setUp()
        install_curl(self, self.curl)
        ca, cert, key = self.certs
        self.env = {'CURL_CA_BUNDLE': win_path(ca)}
        self.server = netfixtures.GeoServer(
            cert, key,
            geo_body=netfixtures.geo_json(ip='203.0.113.7', country_code='FR', timezone='Europe/Paris',
                                          latitude=48.8566, longitude=2.3522),
            myip_body=b'203.0.113.9\n')
        self.addCleanup(self.server.close)

    def proxy(self, routes, user='alice', password='s3cret'):
        p = netfixtures.Socks5Proxy(user, password, routes)
        self.addCleanup(p.close)
        return p

    def test_success_through_proxy(self):
        p = self.proxy({netfixtures.PRIMARY_HOST: self.server.port})
        got = self.drive({'proxy-server': 'socks5://alice:s3cret@127.0.0.1:%d' % p.port, 'auto-geo': True,
                          'auto-lang': True, 'auto-timezone': True, 'webrtc-no-leak': True}, self.env)
        self.assertEqual(p.requested, [netfixtures.PRIMARY_HOST])  # the proxy resolved the name
        self.assertEqual((got['ip'], got['country_code'], got['timezone'], got['provider']),
                         ('203.0.113.7', 'FR', 'Europe/Paris', 'kestrin'))
        self.assertEqual((got['geo_lat'], got['geo_lng'], got['lang'], got['accept_language']),
                         ('48.8566', '2.3522', 'fr-FR', 'fr-FR,fr;q=0.9,en;q=0.8'))
        self.assertEqual(got['rows'][2]['detail'],
                         'ip=203.0.113.7 tz=Europe/Paris lang=fr-FR lat=48.8566 lng=2.3522')
        self.assertIsNone(self.error_record())

    def test_closed_proxy_port(self):
        got = self.drive({'proxy-server': 'socks5://alice:s3cret@127.0.0.1:%d' % netfixtures.free_port(),
                          'auto-timezone': True}, self.env)
        record = self.error_record()
        self.assertEqual((record['error_code'], record['curl_exit_code']), ('PROXY_UNREACHABLE', 7))
        self.assertTrue(got['blocked'])

    def test_wrong_password(self):
        p = self.proxy({netfixtures.PRIMARY_HOST: self.server.port})
        self.drive({'proxy-server': 'socks5://alice:wrong@127.0.0.1:%d' % p.port, 'auto-timezone': True}, self.env)
        record = self.error_record()
        # curl reports a refused SOCKS5 login as exit 97, which is no
        # login-specific code of the table: INTERNAL, with the reason in the
        # message's exit code.
        self.assertEqual((record['error_code'], record['curl_exit_code']), ('INTERNAL', 97))
        self.assertIn('via socks5://alice:wrong@127.0.0.1:%d' % p.port, record['message'])

    def test_stalling_proxy_times_out(self):
        p = self.proxy({netfixtures.PRIMARY_HOST: 'stall'})
        got = self.drive({'proxy-server': 'socks5://alice:s3cret@127.0.0.1:%d' % p.port, 'auto-timezone': True,
                          'on-proxy-fail': 'fallback'}, self.env, timeout=90)
        record = self.error_record()
        self.assertEqual((record['error_code'], record['curl_exit_code']), ('PROXY_TIMEOUT', 28))
        self.assertGreaterEqual(record['elapsed_ms'], 9500)
        self.assertFalse(got['blocked'])

    def test_fallback_answers_when_primary_fails(self):
        p = self.proxy({netfixtures.PRIMARY_HOST: 'refuse', netfixtures.FALLBACK_HOST: self.server.port})
        got = self.drive({'proxy-server': 'socks5://alice:s3cret@127.0.0.1:%d' % p.port, 'webrtc-no-leak': True},
                         self.env)
        self.assertEqual(p.requested, [netfixtures.PRIMARY_HOST, netfixtures.FALLBACK_HOST])
        self.assertEqual((got['ip'], got['webrtc_public_ip'], got['provider']),
                         ('203.0.113.9', '203.0.113.9', netfixtures.FALLBACK_HOST))
        self.assertIsNone(self.error_record())
