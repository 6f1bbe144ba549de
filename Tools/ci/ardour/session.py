#!/usr/bin/env python3
"""The two file steps of the real-host render.

  session.py signal <out.wav> <frames>
      A stereo 48 kHz 24-bit test signal: a logarithmic sweep on the left,
      noise on the right, an impulse in both.
  session.py inject <session.ardour> <in.wav> <frames>
      Places the whole WAV file as one region at the session's start and
      makes the session range cover it; joins the track to the master bus.
      Ardour's scripting has no headless import, so the region goes into the
      saved session document.
"""
import math
import random
import struct
import sys
import wave
import xml.etree.ElementTree as ET


def signal(path, frames):
    rate = 48000
    rng = random.Random(20261214)
    data = bytearray()
    for n in range(frames):
        t = n / rate
        sweep = 0.4 * math.sin(2 * math.pi * 20 * (frames / rate) / math.log(1000) *
                               (math.exp(t / (frames / rate) * math.log(1000)) - 1))
        noise = 0.25 * (rng.random() * 2 - 1)
        impulse = 0.7 if n == frames // 2 else 0.0
        for value in (sweep + impulse, noise + impulse):
            data += struct.pack('<i', int(round(value * 8388607)))[:3]
    with wave.open(path, 'wb') as out:
        out.setnchannels(2)
        out.setsampwidth(3)
        out.setframerate(rate)
        out.writeframes(bytes(data))


def inject(session, wav, frames):
    tree = ET.parse(session)
    root = tree.getroot()
    counter = int(root.get('id-counter'))
    ids = [str(counter + i) for i in range(1, 5)]
    root.set('id-counter', str(counter + 10))
    sources = root.find('Sources')
    for channel in (0, 1):
        ET.SubElement(sources, 'Source', {
            'name': wav, 'type': 'audio', 'flags': '', 'id': ids[channel], 'captured-for': '',
            'channel': str(channel), 'origin': '', 'gain': '1'})
    region = {
        'name': 'in', 'muted': '0', 'opaque': '1', 'locked': '0', 'video-locked': '0', 'automatic': '0',
        'whole-file': '1', 'import': '0', 'external': '1', 'sync-marked': '0', 'left-of-split': '0',
        'right-of-split': '0', 'hidden': '0', 'position-locked': '0', 'valid-transients': '0',
        'start': '0', 'length': str(frames), 'position': '0', 'sync-position': '0',
        'ancestral-start': '0', 'ancestral-length': '0', 'stretch': '1', 'shift': '1',
        'layering-index': '0', 'envelope-active': '0', 'default-fade-in': '0', 'default-fade-out': '0',
        'fade-in-active': '0', 'fade-out-active': '0', 'scale-amplitude': '1', 'type': 'audio',
        'first-edit': 'nothing', 'channels': '2',
        'source-0': ids[0], 'source-1': ids[1], 'master-source-0': ids[0], 'master-source-1': ids[1]}
    regions = root.find('Regions')
    ET.SubElement(regions, 'Region', dict(region, id=ids[2]))
    playlist = next(p for p in root.find('Playlists') if p.get('type') == 'audio')
    ET.SubElement(playlist, 'Region', dict(region, id=ids[3], **{'whole-file': '0'}))
    locations = root.find('Locations')
    for location in list(locations):
        if 'IsSessionRange' in location.get('flags', ''):
            locations.remove(location)
    ET.SubElement(locations, 'Location', {
        'id': str(counter + 5), 'name': 'session', 'start': '0', 'end': str(frames),
        'flags': 'IsSessionRange', 'locked': '0', 'timestamp': '0', 'cue': '0'})
    # The session tool may save before Ardour's auto-connection has joined
    # the track to the master bus: the document joins them.
    routes = {route.get('name'): route for route in root.find('Routes')}
    track = next(name for name in routes if name != 'Master')
    for (route, direction), (other, prefix) in {(track, 'Output'): ('Master', 'audio_in'),
                                                ('Master', 'Input'): (track, 'audio_out')}.items():
        io = next(io for io in routes[route].findall('IO') if io.get('direction') == direction)
        for index, port in enumerate(io.findall('Port')[:2], start=1):
            target = f'{other}/{prefix} {index}'
            if all(c.get('other') != target for c in port.findall('Connection')):
                ET.SubElement(port, 'Connection', {'other': target})
    tree.write(session, xml_declaration=True, encoding='UTF-8')


if __name__ == '__main__':
    if len(sys.argv) == 4 and sys.argv[1] == 'signal':
        signal(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) == 5 and sys.argv[1] == 'inject':
        inject(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    else:
        sys.exit(__doc__)
