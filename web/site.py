#!/usr/bin/env python3
# site.py: build steps of the game page: the stored pictures as PNG, the font subset, the service worker.
#   site.py pictures LIST SOURCE_DIR OUT_DIR     each line of LIST: stored-name served-name how [pixels]
#   site.py manifest TEMPLATE LIST OUT            the app's manifest, its icons those of LIST
#   site.py font FONT CHARACTERS FACTS TITLE OUT_WOFF2  the characters, and the boxes' title as the page shows it
#   site.py publish STAGE_DIR TEMPLATE LIST SITE_DIR  the site as served: its files named by their content, and its worker
#   site.py script SOURCE OUT [js|css]          a script or stylesheet as served
import hashlib
import json
import os
import re
import shutil
import sys


def served_pictures(listing):
    """The lines of the page's picture list (site_gen writes it): stored name, served name, how
    the served file is made (transparent, opaque, copy, icon) and, for an icon, its size."""
    lines = [line.split() for line in open(listing, encoding='utf-8') if line.strip()]
    return [(line[0], line[1], line[2], int(line[3]) if len(line) > 3 else 0) for line in lines]


def pictures(listing, source_dir, out_dir):
    # The game's own picture step (Pillow), which the desktop icons are made with too.
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
    sys.dont_write_bytecode = True  # no cache left in the sources
    import pictures as stored_pictures
    os.makedirs(out_dir, exist_ok=True)
    for stored, served, how, pixels in served_pictures(listing):
        source = os.path.join(source_dir, stored)
        target = os.path.join(out_dir, served)
        if how == 'copy':
            with open(source, 'rb') as src, open(target, 'wb') as out:
                out.write(src.read())
        elif how == 'icon':
            stored_pictures.write_png(stored_pictures.read_icon(source, pixels), target)
        else:
            stored_pictures.write_png(stored_pictures.read_bmp(source, how == 'transparent'), target)


def manifest(template, listing, out):
    """The installed app's manifest: the template's fields, and the icons the picture list makes."""
    fields = json.load(open(template, encoding='utf-8'))
    fields['icons'] = [{'src': 'pictures/' + served, 'sizes': '%dx%d' % (pixels, pixels), 'type': 'image/png',
                        'purpose': 'any'} for _stored, served, how, pixels in served_pictures(listing) if how == 'icon']
    with open(out, 'w', encoding='utf-8') as target:
        json.dump(fields, target, ensure_ascii=False, indent=2)
        target.write('\n')


def font(source, characters, facts, title, out):
    from fontTools import subset
    options = subset.Options()
    options.flavor = 'woff2'
    options.name_IDs = ['*']        # keep the copyright and licence records
    options.name_languages = ['*']
    options.notdef_outline = True
    options.hinting = False         # browsers hint Japanese outlines themselves; a third of the size
    # The game's texts run across only, in plain characters: no vertical forms or metrics, and no
    # composed glyphs (the font's only layout features are vertical forms and composition).
    options.layout_features = []
    options.drop_tables += ['vhea', 'vmtx', 'VORG', 'GSUB', 'GDEF']
    facts = json.load(open(facts, encoding='utf-8'))
    text = open(characters, encoding='utf-8').read() + open(title, encoding='utf-8').read()
    # The subset is a derived font, so under the font's licence it may not carry the original's
    # name: it is named as the page asks for it.
    family = facts['pageFace']
    postscript = family.replace(' ', '')
    face = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(face)
    names = face['name']
    for record in list(names.names):
        if record.nameID in (1, 4, 16, 18):
            names.setName(family, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 3:
            names.setName(family + ' (subset)', 3, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(postscript, 6, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (17, 2) and record.langID not in (0, 0x409):
            names.setName('Regular', record.nameID, record.platformID, record.platEncID, record.langID)
    missing = [c for c in set(text) if ord(c) not in face.getBestCmap() and c not in '\r\n']
    if missing:
        raise SystemExit('font lacks: ' + ''.join(sorted(missing)))
    subset.save_font(face, out, options)


def compact(text, kind):
    """The served form of a script or stylesheet: without its comments and indentation, which
    every first visit would otherwise download (the sources keep them)."""
    if kind == 'css':
        text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
        text = re.sub(r'\s*([{};,>])\s*', r'\1', re.sub(r':\s+', ':', text))
    lines = [line.strip() for line in text.split('\n')]
    return '\n'.join(line for line in lines if line and not (kind == 'js' and line.startswith('//'))) + '\n'


def script(source, out, kind='js'):
    text = compact(open(source, encoding='utf-8').read(), kind)
    with open(out, 'w', encoding='utf-8') as target:
        target.write(text)


# The files that keep their names from version to version: the page and the app's manifest (their
# addresses are the ones players and browsers keep), the worker (the browser checks it at its own
# address) and the texts, which are there to be read. Every other file's name carries its content's
# hash, so a stale copy of it, in any cache, can never be taken for the one a newer page names.
KEPT_NAMES = ('index.html', 'manifest.webmanifest', 'sw.js')
TEXT_KINDS = ('.html', '.webmanifest', '.js', '.css')


def kept_name(path):
    return path in KEPT_NAMES or path.endswith('.txt')


def content_name(path, body):
    """pimbolo.js as pimbolo.1a2b3c4d.js: the hash before the extension, and before every further
    dot, so that the name up to its first dot (the game's title is made from it) stays as it was."""
    folder, _, name = path.rpartition('/')
    stem, dot, rest = name.partition('.')
    named = stem + '.' + hashlib.sha256(body).hexdigest()[:8] + dot + rest
    return folder + '/' + named if folder else named


def site_files(site_dir):
    files = []
    for root, _dirs, names in os.walk(site_dir):
        for name in names:
            files.append(os.path.relpath(os.path.join(root, name), site_dir).replace(os.sep, '/'))
    return sorted(files)


def publish(stage_dir, template, listing, site_dir):
    """Writes the site afresh from the stage: every file but the kept ones under its content's name,
    each address of it in the other files rewritten (only whole quoted addresses: "fonts/x.woff2"),
    and the worker that lists them. A file is named once every file it names has its own name."""
    files = site_files(stage_dir)
    bodies = {path: open(os.path.join(stage_dir, path), 'rb').read() for path in files}
    names = {}

    def rewritten(path):
        body = bodies[path]
        if not path.endswith(TEXT_KINDS):
            return body
        for plain, named in names.items():
            for quote in (b'"', b"'"):
                body = body.replace(quote + plain.encode() + quote, quote + named.encode() + quote)
        return body

    def names_unnamed(path):
        if not path.endswith(TEXT_KINDS):
            return False
        body = bodies[path]
        return any(other != path and other not in names and not kept_name(other) and
                   (b'"' + other.encode() + b'"' in body or b"'" + other.encode() + b"'" in body)
                   for other in files)

    pending = [path for path in files if not kept_name(path)]
    while pending:
        ready = [path for path in pending if not names_unnamed(path)]
        if not ready:
            raise SystemExit('site.py: these files name each other: ' + ', '.join(pending))
        for path in ready:
            bodies[path] = rewritten(path)
            names[path] = content_name(path, bodies[path])
        pending = [path for path in pending if path not in names]
    for path in files:
        if kept_name(path):
            bodies[path] = rewritten(path)
    if os.path.isdir(site_dir):
        shutil.rmtree(site_dir)  # no file of an earlier build stays to be listed or served
    served = {}
    for path in files:
        if path == 'sw.js':
            continue
        served[names.get(path, path)] = bodies[path]
    for path, body in served.items():
        target = os.path.join(site_dir, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'wb') as out:
            out.write(body)
    icons = {names.get('pictures/' + served_name, 'pictures/' + served_name)
             for _stored, served_name, how, _pixels in served_pictures(listing) if how == 'icon'}
    worker(template, served, icons, os.path.join(site_dir, 'sw.js'))


def worker(template, files, icons, out):
    """Lists what the game needs offline, each file with the start of its SHA-256: every file but the
    worker itself and the texts (they stay on the site to be read, not played), the page under its
    folder's address. The version is a hash over all of them."""
    digest = hashlib.sha256()
    hashes = {}
    for path in sorted(files):
        digest.update(path.encode() + b'\0' + files[path])
        hashes[path] = hashlib.sha256(files[path]).hexdigest()[:16]  # 64 bits: no cut or stale file passes
    # The installed app's icons are the browser's to keep; the game itself does not show them.
    cached = [f for f in sorted(files) if not f.endswith('.txt') and f != 'index.html' and f not in icons]
    text = compact(open(template, encoding='utf-8').read(), 'js')
    text = text.replace('@VERSION@', digest.hexdigest()[:16])
    listed = [('./', hashes['index.html'])] + [('./' + f, hashes[f]) for f in cached]
    text = text.replace('@FILES@', ',\n'.join("'%s':'%s'" % entry for entry in listed))
    with open(out, 'w', encoding='utf-8') as target:
        target.write(text)


if __name__ == '__main__':
    steps = {'pictures': pictures, 'manifest': manifest, 'font': font, 'publish': publish, 'script': script}
    if len(sys.argv) < 2 or sys.argv[1] not in steps:
        raise SystemExit(__doc__ or 'usage: site.py pictures|manifest|font|publish|script ...')
    steps[sys.argv[1]](*sys.argv[2:])
