#!/usr/bin/env python3
"""Discovery start-up benchmark: runs build/windows/bench/startup_bench.exe
under Wine on an Xvfb display with the real curl.exe, a SOCKS5 proxy and an
HTTPS geo server on loopback, with Debian's microsocks as the proxy, for the passthrough path and the discovery
path alternating, and reports the launcher's own time on the discovery path
(wall time minus curl's time from the result record, minus the worker's
500 ms of pauses) against the passthrough path's.

Usage: discovery_bench.py WORK_DIR PREFIX CURL_EXE RUNS"""
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'e2e'))
import netfixtures  # noqa: E402
from wine import WINE, WINESERVER  # noqa: E402

work, prefix, curl, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
build = os.path.join(ROOT, 'build', 'windows')
win = lambda p: 'Z:' + os.path.abspath(p).replace('/', '\\')
PAUSES_MS = 120 + 180 + 120 + 80

app = os.path.join(work, 'app')
os.makedirs(app, exist_ok=True)
shutil.copy(os.path.join(build, 'vantrel.exe'), app)
shutil.copy(os.path.join(build, 'tools', 'stand_in.exe'), os.path.join(app, 'vantrel-engine.exe'))
shutil.copy(curl, os.path.join(prefix, 'drive_c', 'windows', 'system32', 'curl.exe'))
ca, cert, key = netfixtures.make_certificates(os.path.join(work, 'certs'))
server = netfixtures.GeoServer(cert, key, address=(netfixtures.geo_address(), 443), geo_body=netfixtures.geo_json(
    ip='203.0.113.7', country_code='FR', timezone='Europe/Paris', latitude=48.8566, longitude=2.3522))
proxy = netfixtures.Microsocks('bench', 'secret', {netfixtures.PRIMARY_HOST: server.address}, work)

profiles = {}
for name, overlay in (('passthrough', '{"start-page":"https://start.example/"}'),
                      ('discovery', '{"proxy-server":"socks5://bench:secret@127.0.0.1:%d","auto-timezone":true,'
                                    '"auto-lang":true,"start-page":"https://start.example/"}' % proxy.port)):
    profiles[name] = os.path.join(work, name)
    os.makedirs(profiles[name], exist_ok=True)
    with open(os.path.join(profiles[name], 'command-line.json'), 'w') as f:
        f.write(overlay)

number = next(n for n in range(78, 140) if not os.path.exists('/tmp/.X11-unix/X%d' % n))
display = ':%d' % number
xvfb = subprocess.Popen(['Xvfb', display, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
deadline = time.monotonic() + 20
while not os.path.exists('/tmp/.X11-unix/X%d' % number):
    if time.monotonic() > deadline or xvfb.poll() is not None:
        sys.exit('discovery bench: Xvfb did not start on %s within 20 s' % display)
    time.sleep(0.05)
env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG='-all', DISPLAY=display, CURL_CA_BUNDLE=win(ca))
try:
    subprocess.run([WINESERVER, '-k'], env=env)
    subprocess.run(['bash', os.path.join(ROOT, 'tests', 'e2e', 'wine_prefix.sh'), 'up', prefix, display], check=True)
    done = subprocess.run([WINE, os.path.join(build, 'bench', 'startup_bench.exe'),
                           win(os.path.join(work, 'engine.json')), runs,
                           'passthrough', win(os.path.join(app, 'vantrel.exe')), win(profiles['passthrough']),
                           'discovery', win(os.path.join(app, 'vantrel.exe')), win(profiles['discovery'])],
                          env=env, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=1200)
    out = done.stdout.decode()
finally:
    subprocess.run([WINESERVER, '-k'], env=env)
    os.remove(os.path.join(prefix, 'drive_c', 'windows', 'system32', 'curl.exe'))
    xvfb.terminate()
    proxy.close()
    server.close()
print(out, end='')
if done.returncode != 0:
    sys.exit('discovery bench: startup_bench.exe failed (its reason is above)')
medians = {m.group(1): (float(m.group(2)), float(m.group(4)))
           for m in re.finditer(r'^(\w+)\s+median\s+([\d.]+) ms.*curl\s+([\d.]+) ms; without curl\s+([\d.]+) ms', out, re.M)}
passthrough = medians['passthrough'][0]
own = medians['discovery'][1] - PAUSES_MS
print('discovery path, launcher\'s own time (without curl and the %d ms of pauses): %.2f ms' % (PAUSES_MS, own))
print('passthrough path: %.2f ms; difference %.2f ms (target: at most 100 ms)' % (passthrough, own - passthrough))
