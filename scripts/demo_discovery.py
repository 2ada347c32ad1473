#!/usr/bin/env python3
"""The demo's discovery run: a SOCKS5 proxy with a login and an HTTPS geo-IP
server on loopback (tests/e2e/netfixtures.py), the real curl.exe in the demo
prefix's System32, and vantrel.exe showing its progress window on a display
(an Xvfb of its own when DISPLAY is not set). Prints what the engine
received and the result record, and saves a screenshot of the window.

Usage: demo_discovery.py DEMO_DIR CURL_EXE"""
import json
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'e2e'))
import netfixtures  # noqa: E402

demo, curl = sys.argv[1], sys.argv[2]
prefix = os.path.join(demo, 'wineprefix')
win = lambda p: 'Z:' + os.path.abspath(p).replace('/', '\\')

shutil.copy(curl, os.path.join(prefix, 'drive_c', 'windows', 'system32', 'curl.exe'))
ca, cert, key = netfixtures.make_certificates(os.path.join(demo, 'certs'))
server = netfixtures.GeoServer(cert, key, geo_body=netfixtures.geo_json(
    ip='203.0.113.7', country_code='FR', timezone='Europe/Paris', latitude=48.8566, longitude=2.3522))
proxy = netfixtures.Socks5Proxy('demo', 'secret', {netfixtures.PRIMARY_HOST: server.port})

overlay = {
    'proxy-server': 'socks5://demo:secret@127.0.0.1:%d' % proxy.port,
    'auto-timezone': True, 'auto-lang': True, 'auto-geo': True, 'webrtc-no-leak': True,
    'start-page': 'https://start.example/welcome',
    'webgl-profile': 'nvidia-rtx-3060',
    'granular-storage-reset': {'cookies': True},
    'chrome-command-line': {'--disable-sync': True},
}
with open(os.path.join(demo, 'profile', 'command-line.json'), 'w') as f:
    json.dump(overlay, f, indent=2)

xvfb = None
display = os.environ.get('DISPLAY')
if not display:
    display = ':77'
    xvfb = subprocess.Popen(['Xvfb', display, '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG='-all', WINEDLLOVERRIDES='mscoree,mshtml=', DISPLAY=display,
           CURL_CA_BUNDLE=win(ca))
subprocess.run(['/usr/lib/wine/wineserver', '-k'], env=env)
subprocess.run(['bash', os.path.join(ROOT, 'tests', 'e2e', 'wine_prefix.sh'), 'up', prefix, display], check=True)
try:
    args = ['/usr/lib/wine/wine64', os.path.join(demo, 'app', 'vantrel.exe'),
            '--user-data-dir=' + win(os.path.join(demo, 'profile')), '--no-first-run']
    print('== Running with a SOCKS5 proxy on 127.0.0.1:%d and a geo server behind it:' % proxy.port)
    print('   vantrel.exe %s' % ' '.join(args[2:]))
    launcher = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    shot = os.path.join(demo, 'progress-window.png')
    subprocess.run(['import', '-display', display, '-window', 'root', shot], stderr=subprocess.DEVNULL)
    code = launcher.wait(60)
    print('   exit code: %d; screenshot of the progress window: %s' % (code, shot))
    print('   the proxy was asked for: %s' % ', '.join(proxy.requested))
finally:
    subprocess.run(['/usr/lib/wine/wineserver', '-k'], env=env)
    proxy.close()
    server.close()
    if xvfb:
        xvfb.terminate()

received = os.path.join(demo, 'app', 'engine-received.json')
for _ in range(100):
    if os.path.exists(received):
        break
    time.sleep(0.05)
got = json.load(open(received, encoding='utf-8'))
print('\n== The Engine received:')
print('command line:', got['command_line'])
print('arguments:')
for i, a in enumerate(got['argv']):
    print('  [%d] %s' % (i, a))
print('\n== Result record (profile/.orlisk-launcher-result.json):')
print(open(os.path.join(demo, 'profile', '.orlisk-launcher-result.json'), encoding='utf-8').read())
