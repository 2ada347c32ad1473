"""vantrel-check.exe: its report names the readings that surprise people, and
what it says a start will pass and delete is what vantrel.exe then really
passes and deletes. The check itself changes nothing."""
import json
import os
import random
import unittest

from harness import PROFILE_TREE, Sandbox, make_tree, wine, win_path


class Readings(unittest.TestCase):
    def test_the_report_names_each_reading(self):
        # (overlay, what the report must hold: a function of it)
        cases = [
            ('{"auto-lang":"yes"}', lambda r: r['settings']['auto-lang']['value'] is False
             and 'reads false' in r['settings']['auto-lang']['notes'][0]),
            ('{"granular-storage-reset":{"Cookies":true}}',
             lambda r: 'did you mean "cookies"' in r['settings']['granular-storage-reset']['notes'][0]),
            ('{"x":{"lang":"de"}}', lambda r: r['settings']['lang'] == {
                'value': True, 'found': '"lang": "de"', 'nested': True,
                'notes': ['found inside another object: it counts all the same']}),
            ('{"auto-timezone":true,"auto-timezone":false}', lambda r: r['settings']['auto-timezone']['value']
             and 'named 2 times' in r['settings']['auto-timezone']['notes'][0]),
            ('{"auto-timezon":true,"_note":1,"colour":"red"}', lambda r: r['unknown_keys'] == [
                {'key': 'auto-timezon', 'nearest': 'auto-timezone'}, {'key': 'colour', 'nearest': None}]),
            ('{"proxy-server":"socks5://u:secret@127.0.0.1:9","auto-geo":1,"on-proxy-fail":"fallback"}',
             lambda r: r['start'] == 'discovery' and not r['blocks_on_failed_discovery']
             and 'secret' not in json.dumps(r) and '--geo-lat=<egress-latitude>' in r['engine_command_line']),
            ('{"proxy-server":"http://h:1","auto-geo":true}', lambda r: r['start'] == 'passthrough'
             and '"http"' in r['start_reason']),
            (None, lambda r: r['overlay_path'] is None and len(r['overlay_looked_at']) == 2),
        ]
        for overlay, holds in cases:
            with self.subTest(overlay=overlay):
                s = Sandbox(self)
                if overlay is not None:
                    s.write_overlay(overlay)
                report = s.report([s.profile_arg])[0]
                self.assertTrue(holds(report), json.dumps(report, indent=1))

    def test_own_options_only_before_the_launchers_arguments(self):
        s = Sandbox(self)
        self.assertEqual(wine([s.check, s.profile_arg, '--json']).returncode, 2)


def random_overlay(rng):
    """A passthrough overlay of the keys that shape a start, often surprising."""
    members = []
    for key, values in (
            ('close-previous-tabs', ['true', '"true"', '1', '"yes"', 'false']),
            ('start-page', ['"https://a.example/?x=1 y"', '"--x"', '" /y"', '"\\u00e9t\\u00e9"', '""',
                            '"https://\\"q\\" b"']),
            ('device-memory', ['4', 'null']), ('speech-voices', ['""']), ('hardware-concurrency', ['1']),
            ('webgl-profile', ['"nv"', '"NV"']),
            ('granular-storage-reset', ['{"all":true}', '{"cookies":true,"Cookies":true}', '{"cache_storage":true}',
                                        '{"service_workers":true,"shader_cache":true,"websql":false}']),
            ('auto-timezone', ['true']), ('proxy-server', ['"http://h:1"'])):
        if rng.random() < 0.5:
            members.append('"%s":%s' % (key, rng.choice(values)))
    rng.shuffle(members)
    return '{' + ','.join(members) + '}'


class SameAsTheLauncher(unittest.TestCase):
    def test_random_overlays(self):
        rng = random.Random(int(os.environ.get('VANTREL_CHECK_SEED', '7')))
        deleting = 0
        for round_ in range(int(os.environ.get('VANTREL_CHECK_ROUNDS', '12'))):
            overlay = random_overlay(rng)
            with self.subTest(overlay=overlay):
                s = Sandbox(self)
                with open(os.path.join(s.app, 'orlisk-webgl-profiles.json'), 'w') as f:
                    f.write('{"nv":{"gl-vendor":"\\"A B\\"","max":16384}}')
                make_tree(s.profile, rng.sample(PROFILE_TREE, len(PROFILE_TREE) // 2))
                s.write_overlay(overlay)
                args = [s.profile_arg, '--no-first-run'] + (['a "b"'] if round_ % 2 else [])
                before = s.files()
                report = s.report(args)[0]
                self.assertEqual(s.files(), before)  # the check changed nothing
                self.assertEqual(s.run(args), 0)
                self.assertEqual(report['engine_command_line'], s.received()['command_line'])
                gone = before - s.files()
                top = {p for p in gone if os.path.dirname(p) not in gone}
                self.assertEqual({win_path(os.path.join(s.root, p)) for p in top}, set(report['would_delete']))
                deleting += bool(top)
        self.assertGreater(deleting, 2)  # the rounds did delete

