#!/usr/bin/env python3
"""site.py: renders the game page's site from the game's facts (facts.json, which site_gen writes).

    site.py render --facts F --module DIR --out SITE --work DIR [...]   the whole site, as the build makes it
    site.py publish STAGE SITE                                         a put-together site, named by content

render makes every file of the site from its source in web/ and the facts: the page (index.html,
its parts from the layout), the stylesheet (pimbolo.css, the parts' places appended), the app's
manifest, the pictures (with Pillow, through tools/pictures.py), the font cut down to the characters
the game shows (with fontTools), and the scripts (boot.js, the linked pimbolo.js and the worker,
shortened by terser under node, web/minify.js). It puts them together in WORK/stage under their own
names, then publishes them: every file but the page, the manifest, the worker and the texts under a
name that carries its content's hash, and the worker listing them with their hashes."""
import argparse
import hashlib
import html
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Sizes an installed app's icon is asked for in, each a PNG of its own beside the icon file.
ICON_SIZES = (192, 512)
# The buttons lie above every picture and label.
BUTTON_LAYER = 100


def node_env():
    env = dict(os.environ)
    env.setdefault('NODE_PATH', '/usr/share/nodejs')  # Debian's terser
    return env


def shorten_scripts(node, jobs):
    """Each (kind, source, out) shortened by terser in one run of node: kind 'module' for the
    linked script (its top-level names shortened too), 'script' for the others."""
    if not jobs:
        return
    subprocess.run([node, os.path.join(HERE, 'minify.js')] + [part for job in jobs for part in job],
                   check=True, env=node_env())


# The page

def escape(text):
    return html.escape(text, quote=True).replace('&#x27;', "'")


def picture_file(picture):
    """Pictures are served as PNG, their see-through colour already made transparent."""
    return picture.rpartition('.')[0] + '.png'


def part_element(part):
    attributes = 'id="%s" class="%%s"' % part['name']
    if part['hint']:
        attributes += ' title="%s"' % escape(part['hint'])
    caption = escape(part['caption'])
    if part['kind'] == 'Picture':
        return '<img %s src="pictures/%s" alt="" draggable="false">' % (
            attributes % ('picture stretch' if part['stretch'] else 'picture'), picture_file(part['picture']))
    if part['kind'] == 'Label':
        return '<div %s>%s</div>' % (attributes % ('label wrap' if part['wordWrap'] else 'label'), caption)
    return '<button type="button" %s>%s</button>' % (attributes % 'button', caption)


def page(template, facts):
    """index.html: the template without its own comment (every first visit would download it), the
    window's parts in the layout table's order, and the page's texts."""
    start, end = template.find('<!--'), template.find('-->\n')
    if start >= 0 and end >= 0:
        template = template[:start] + template[end + 4:]
    texts = facts['page']
    fields = {
        'CAPTION': escape(facts['caption']), 'ICON': 'pictures/' + facts['form']['icon'],
        'FORM': facts['form']['name'], 'OK': escape(texts['ok']), 'ENDED': escape(texts['ended']),
        'PLAY_AGAIN': escape(texts['playAgain']), 'LOAD_FAILED': escape(texts['loadFailed']),
        'PAGE_FAILED': escape(texts['pageFailed']), 'RELOAD': escape(texts['reload']),
        'FILE_FAILED': escape(texts['openThroughServer']), 'NO_WASM': escape(texts['noWebAssembly']),
        'NO_SCRIPT': escape(texts['noScript']), 'NOT_STARTED': escape(texts['notStarted']),
        'STALLED': escape(texts['stalled']), 'SANDBOXED': escape(texts['sandboxed']),
    }
    template = template.replace('@PARTS@\n', ''.join(part_element(p) + '\n' for p in facts['parts']))
    for name, value in fields.items():
        template = template.replace('@%s@' % name, value)
    return template


# The stylesheet

def style(template, facts):
    """pimbolo.css: the template with the page's faces filled in, and the window's and every part's
    place from the layout table (a strict host allows no style attributes, so they live here)."""
    families = ', '.join('"%s"' % face for face in [facts['pageFace']] + facts['fallbackFaces']) + ', sans-serif'
    text = template.replace('@PAGE_FACE@', facts['pageFace']).replace('@FONT_FAMILIES@', families)
    form = facts['form']
    text += '\n/* The window and its parts, placed by the layout table. */\n'
    text += '#%s{width:%dpx;height:%dpx;font-size:%dpx}\n' % (form['name'], form['width'], form['height'],
                                                           form['fontPixels'])
    for order, part in enumerate(facts['parts'], 1):
        layer = BUTTON_LAYER + order if part['kind'] == 'PushButton' else order
        rule = 'left:%dpx;top:%dpx;width:%dpx;height:%dpx;z-index:%d' % (
            part['left'], part['top'], part['width'], part['height'], layer)
        if part['ownFont']:
            rule += ';font-size:%dpx' % part['fontPixels']
        elif part['kind'] == 'Label':
            # Lines in the window's face stand as far apart as every front end sets them.
            rule += ';line-height:%dpx' % form['linePixels']
        text += '#%s{%s}\n' % (part['name'], rule)
    return shorten_css(text)


def shorten_css(text):
    """The stylesheet as served: without its comments, and without the spaces and line breaks
    around its punctuation, which every first visit would otherwise download (the source keeps
    them). Quoted strings are kept as they are; a space stays only where it separates two words."""
    out = []
    i, n = 0, len(text)
    pending_space = False
    tight = '{};,>:'
    while i < n:
        c = text[i]
        if text.startswith('/*', i):
            end = text.find('*/', i + 2)
            i = n if end < 0 else end + 2
            pending_space = True
            continue
        if c.isspace():
            pending_space = True
            i += 1
            continue
        if c in '"\'':
            end = i + 1
            while end < n and text[end] != c:
                end += 2 if text[end] == '\\' else 1
            token = text[i:end + 1]
            i = end + 1
        else:
            token = c
            i += 1
        if pending_space and out and out[-1][-1] not in tight and token not in tight and token != '}':
            out.append(' ')
        elif pending_space and out and token == ':' and out[-1][-1] not in tight:
            # A colon after a space starts a selector's pseudo-class ("main :focus"), which the
            # space separates from what stands before it.
            out.append(' ')
        pending_space = False
        if token == '}' and out and out[-1] == ';':
            out.pop()  # the last declaration of a block needs no semicolon
        out.append(token)
    return ''.join(out) + '\n'


# The pictures

def pictures(facts, source_dir, out_dir):
    """Every stored picture the layout names as a PNG (see-through where the layout draws it so), the
    icon as it is stored for the browser's tab, and as a PNG in each of the installed app's sizes.
    Returns the icons' files, by their names in the site."""
    sys.path.insert(0, os.path.join(ROOT, 'tools'))
    sys.dont_write_bytecode = True  # no cache left in the sources
    import pictures as stored_pictures
    os.makedirs(out_dir, exist_ok=True)
    see_through = set(facts['seeThroughPictures'])
    icon = facts['form']['icon']
    icons = []
    for picture in facts['pictures']:
        source = os.path.join(source_dir, picture)
        if picture == icon:
            shutil.copyfile(source, os.path.join(out_dir, icon))
            for pixels in ICON_SIZES:
                served = '%s-%d.png' % (icon.rpartition('.')[0], pixels)
                stored_pictures.write_png(stored_pictures.read_icon(source, pixels), os.path.join(out_dir, served))
                icons.append((served, pixels))
        else:
            stored_pictures.write_png(stored_pictures.read_bmp(source, picture in see_through),
                                      os.path.join(out_dir, picture_file(picture)))
    return icons


def manifest(template, name, description, icons):
    """The installed app's manifest: the template's fields, the project's name, and its icons."""
    fields = json.loads(template.replace('@PROJECT_NAME@', name).replace('@PROJECT_DESCRIPTION@', description))
    fields['icons'] = [{'src': 'pictures/' + served, 'sizes': '%dx%d' % (pixels, pixels), 'type': 'image/png',
                        'purpose': 'any'} for served, pixels in icons]
    return json.dumps(fields, ensure_ascii=False, indent=2) + '\n'


# The font

def font(source, text, family, out, cache_dir):
    """The game's font cut down to TEXT's characters, as WOFF2. The cut takes seconds, so one made
    from the same font and characters before is taken again."""
    key = hashlib.sha256(open(source, 'rb').read() + b'\0' + text.encode() + b'\0' + family.encode() +
                         open(__file__, 'rb').read()).hexdigest()[:16]
    kept = os.path.join(cache_dir, 'font-%s.woff2' % key)
    if not os.path.exists(kept):
        for old in os.listdir(cache_dir):
            if old.startswith('font-') and old.endswith('.woff2'):
                os.remove(os.path.join(cache_dir, old))
        cut_font(source, text, family, kept + '.new')
        os.replace(kept + '.new', kept)
    shutil.copyfile(kept, out)


def cut_font(source, text, family, out):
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
    # The subset is a derived font, so under the font's licence it may not carry the original's
    # name: it is named as the page asks for it.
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


def shown_title(node, facts_file, work):
    """The boxes' title as the page shows it, by the page's own script (the browser lower-cases it)."""
    out = os.path.join(work, 'title.txt')
    subprocess.run([node, os.path.join(HERE, 'apptitle.js'), facts_file, out], check=True, env=node_env())
    return open(out, encoding='utf-8').read()


# The site as served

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


def publish(stage_dir, site_dir, node='node'):
    """Writes the site afresh from the stage: every file but the kept ones under its content's name,
    each address of it in the other files rewritten (only whole quoted addresses: "fonts/x.woff2"),
    and the worker (the stage's sw.js, not yet shortened) that lists them. A file is named once every
    file it names has its own name."""
    files = site_files(stage_dir)
    bodies = {path: open(os.path.join(stage_dir, path), 'rb').read() for path in files}
    names = {}
    # Files of one folder and kind with the same content (balls of one colour) are served once,
    # under the first one's name, so that a browser fetches and keeps them once.
    first_named = {}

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
            same = (os.path.dirname(path), os.path.splitext(path)[1], bodies[path])
            names[path] = first_named.setdefault(same, content_name(path, bodies[path]))
        pending = [path for path in pending if path not in names]
    for path in files:
        if kept_name(path):
            bodies[path] = rewritten(path)
    if os.path.isdir(site_dir):
        shutil.rmtree(site_dir)  # no file of an earlier build stays to be listed or served
    served = {names.get(path, path): bodies[path] for path in files if path != 'sw.js'}
    for path, body in served.items():
        target = os.path.join(site_dir, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'wb') as out:
            out.write(body)
    # The installed app's icons are the browser's to keep; the game itself does not show them.
    icons = {icon['src'] for icon in json.loads(served['manifest.webmanifest']).get('icons', [])}
    worker = os.path.join(site_dir, 'sw.js')
    with open(worker + '.listed', 'w', encoding='utf-8') as out:
        out.write(listed_worker(bodies['sw.js'].decode('utf-8'), served, icons))
    shorten_scripts(node, [('script', worker + '.listed', worker)])
    os.remove(worker + '.listed')


def listed_worker(template, files, icons):
    """The worker with what the game needs offline, each file with the start of its SHA-256: every
    file but the worker itself, the icons and the texts (they stay on the site to be read, not
    played), the page under its folder's address. The version is a hash over all of them."""
    digest = hashlib.sha256()
    hashes = {}
    for path in sorted(files):
        digest.update(path.encode() + b'\0' + files[path])
        hashes[path] = hashlib.sha256(files[path]).hexdigest()[:16]  # 64 bits: no cut or stale file passes
    cached = [f for f in sorted(files) if not f.endswith('.txt') and f != 'index.html' and f not in icons]
    listed = [('./', hashes['index.html'])] + [('./' + f, hashes[f]) for f in cached]
    text = template.replace('@VERSION@', digest.hexdigest()[:16])
    return text.replace('@FILES@', ',\n'.join("'%s': '%s'" % entry for entry in listed))


def render(args):
    facts = json.load(open(args.facts, encoding='utf-8'))
    source = lambda name: open(os.path.join(HERE, name), encoding='utf-8').read()
    os.makedirs(args.work, exist_ok=True)
    stage = os.path.join(args.work, 'stage')
    if os.path.isdir(stage):
        shutil.rmtree(stage)
    os.makedirs(os.path.join(stage, 'fonts'))

    def write(path, text):
        with open(os.path.join(stage, path), 'w', encoding='utf-8', newline='\n') as out:
            out.write(text)

    write('index.html', page(source('index.html'), facts))
    write('pimbolo.css', style(source('pimbolo.css'), facts))
    icons = pictures(facts, os.path.join(ROOT, 'pictures'), os.path.join(stage, 'pictures'))
    write('manifest.webmanifest', manifest(source('manifest.webmanifest.in'), args.name, args.description, icons))
    font(args.font, facts['characters'] + shown_title(args.node, args.facts, args.work), facts['pageFace'],
         os.path.join(stage, 'fonts', 'pimbolo-gothic.woff2'), args.work)
    shutil.copyfile(args.font_licence, os.path.join(stage, 'fonts', 'LICENSE.txt'))
    shutil.copyfile(os.path.join(HERE, 'fonts-README.txt'), os.path.join(stage, 'fonts', 'README.txt'))
    shutil.copyfile(os.path.join(ROOT, 'LICENSE'), os.path.join(stage, 'LICENSE.txt'))
    module = args.module_name
    shutil.copyfile(os.path.join(args.module, module + '.wasm'), os.path.join(stage, module + '.wasm'))
    shorten_scripts(args.node, [('module', os.path.join(args.module, module + '.js'), os.path.join(stage, module + '.js')),
                                ('script', os.path.join(HERE, 'boot.js'), os.path.join(stage, 'boot.js'))])
    # The worker's cache is named after the game's version as well as the files' digest; publish
    # lists the files and shortens it.
    write('sw.js', source('sw.js').replace('@VERSION@', args.version + '-@VERSION@'))
    publish(stage, args.out, args.node)


def main(argv):
    parser = argparse.ArgumentParser(prog='site.py', description=__doc__.split('\n\n')[0])
    steps = parser.add_subparsers(dest='step', required=True)
    made = steps.add_parser('render', help='the whole site from the facts and the sources')
    made.add_argument('--facts', required=True, help='facts.json, as site_gen writes it')
    made.add_argument('--module', required=True, help='the folder the linker wrote the module and its script to')
    made.add_argument('--module-name', default='pimbolo', help='their name without the extension')
    made.add_argument('--font', required=True, help='the font to cut down')
    made.add_argument('--font-licence', required=True, help="the font's licence, served beside it")
    made.add_argument('--name', required=True, help="the app's name")
    made.add_argument('--description', required=True, help="the app's description")
    made.add_argument('--version', required=True, help="the game's version, in the worker's cache name")
    made.add_argument('--node', default='node', help='node, which runs terser and the title script')
    made.add_argument('--work', required=True, help='a folder for the stage and what is kept between builds')
    made.add_argument('--out', required=True, help='the site, written afresh')
    named = steps.add_parser('publish', help='a put-together site (a stage) named by content')
    named.add_argument('stage')
    named.add_argument('out')
    named.add_argument('--node', default='node')
    args = parser.parse_args(argv)
    if args.step == 'render':
        render(args)
    else:
        publish(args.stage, args.out, args.node)


if __name__ == '__main__':
    main(sys.argv[1:])
