#!/usr/bin/env python3
"""The demo's discovery run: Debian's microsocks as the user's SOCKS5 proxy
(with a user name and password; it resolves the geo-IP hosts to a loopback
HTTPS server through a private /etc/hosts), the real curl.exe in the demo
prefix's System32, and vantrel.exe showing its progress window on a display
(an Xvfb of its own when DISPLAY is not set). Prints what the engine
received and the result record, and saves a screenshot of the window, taken
while curl waits for the geo server's answer.

Every wait is bounded and says what it waited for when the bound passes; the
run exits non-zero when anything it prints did not happen.

Usage: demo_discovery.py DEMO_DIR CURL_EXE"""
import json
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
demo, curl = sys.argv[1], sys.argv[2]
prefix = os.path.join(demo, 'wineprefix')
os.environ['VANTREL_WINEPREFIX'] = prefix  # the tests' Wine, in the demo's own prefix
sys.path.insert(0, os.path.join(ROOT, 'tests', 'e2e'))
import netfixtures  # noqa: E402
from wine import Xvfb, wait_for, wine, win_path  # noqa: E402

GEO_ADDRESS = '127.77.0.1'  # the geo server's own loopback address, port 443 as for the real endpoints


def fail(what):
    print('demo: ' + what, file=sys.stderr)
    sys.exit(1)


def prefix_down():
    subprocess.run(['sh', os.path.join(ROOT, 'tests', 'e2e', 'wine_prefix.sh'), 'down', prefix],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


cleanups = []
try:
    shutil.copy(curl, os.path.join(prefix, 'drive_c', 'windows', 'system32', 'curl.exe'))
    ca, cert, key = netfixtures.make_certificates(os.path.join(demo, 'certs'))

    display = os.environ.get('DISPLAY') or Xvfb.shared()
    env = {'CURL_CA_BUNDLE': win_path(ca)}

    # The screenshot is taken while the geo server holds curl's request, so
    # the window is sure to be on screen whatever the machine's speed.
    shot = os.path.join(demo, 'progress-window.png')
    if os.path.exists(shot):
        os.remove(shot)

    def screenshot(path):
        if path.startswith('/geoip'):
            subprocess.run(['import', '-display', display, '-window', 'root', shot], stderr=subprocess.DEVNULL,
                           timeout=6)

    server = netfixtures.GeoServer(cert, key, address=(GEO_ADDRESS, 443), on_request=screenshot,
                                   geo_body=netfixtures.geo_json(ip='203.0.113.7', country_code='FR',
                                                                 timezone='Europe/Paris', latitude=48.8566,
                                                                 longitude=2.3522))
    cleanups.append(server.close)

    # microsocks resolves host names itself; in a mount namespace of its own
    # it reads a private hosts file, and the machine's stays untouched.
    try:
        proxy = netfixtures.Microsocks('demo', 'secret', {netfixtures.PRIMARY_HOST: GEO_ADDRESS,
                                                          netfixtures.FALLBACK_HOST: GEO_ADDRESS}, demo)
    except RuntimeError as e:
        fail(str(e))
    cleanups.append(proxy.close)
    port = proxy.port

    overlay = {
        'proxy-server': 'socks5://demo:secret@127.0.0.1:%d' % port,
        'auto-timezone': True, 'auto-lang': True, 'auto-geo': True, 'webrtc-no-leak': True,
        'accept-language': 'fr-FR,fr;q=0.9',  # fixed by the persona: the check compares it with the egress
        'start-page': 'https://start.example/welcome',
        'webgl-profile': 'nvidia-rtx-3060',
        'granular-storage-reset': {'cookies': True},
        'chrome-command-line': {'--disable-sync': True},
    }
    with open(os.path.join(demo, 'profile', 'command-line.json'), 'w') as f:
        json.dump(overlay, f, indent=2)

    # The prefix is brought up afresh on the display (by the first start) and ended with the demo.
    prefix_down()
    cleanups.append(prefix_down)
    received = os.path.join(demo, 'app', 'engine-received.json')
    if os.path.exists(received):
        os.remove(received)

    launcher_args = ['--user-data-dir=' + win_path(os.path.join(demo, 'profile')), '--no-first-run']
    print('== What vantrel-check.exe --probe says about this start (it asks the proxy, and changes nothing):')
    check = wine([os.path.join(demo, 'app', 'vantrel-check.exe'), '--probe'] + launcher_args, display, env,
                 timeout=120)
    if check.returncode != 0:
        fail('vantrel-check.exe exited with %d' % check.returncode)
    print('   ' + check.stdout.decode('utf-8', 'replace').replace('\n', '\n   ').rstrip())
    print()
    del server.requests[:]
    print('== Running with microsocks (user "demo") on 127.0.0.1:%d and a geo server behind it:' % port)
    print('   vantrel.exe %s' % ' '.join(launcher_args))
    try:
        code = wine([os.path.join(demo, 'app', 'vantrel.exe')] + launcher_args, display, env, timeout=120,
                    capture=False).returncode
    except subprocess.TimeoutExpired:
        fail('vantrel.exe did not end within 120 s')
    print('   exit code: %d; geo server asked for: %s' % (code, ', '.join(server.requests) or 'nothing'))
    print('   screenshot of the progress window: %s' % (shot if os.path.exists(shot) else 'none was taken'))
    if code != 0:
        fail('vantrel.exe exited with %d' % code)
    # The launcher does not wait for the Engine: wait for what it recorded
    # before Wine's processes are ended.
    wait_for('the Engine did not record its command line (%s)' % received, lambda: os.path.exists(received), 60)
except AssertionError as e:  # a bounded wait that passed its bound
    fail(str(e))
finally:
    for cleanup in reversed(cleanups):
        cleanup()

got = json.load(open(received, encoding='utf-8'))
print('\n== The Engine received:')
print('command line:', got['command_line'])
print('arguments:')
for i, a in enumerate(got['argv']):
    print('  [%d] %s' % (i, a))
record_path = os.path.join(demo, 'profile', '.orlisk-launcher-result.json')
print('\n== Result record (profile/.orlisk-launcher-result.json):')
record = open(record_path, encoding='utf-8').read()
print(record)
if json.loads(record)['status'] != 'ok':
    fail('the result record does not say "ok"')
