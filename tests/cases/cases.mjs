// cases.mjs: the rows of the shared key and pointer tables (keys.tsv, pointer.tsv), read for the
// page's tests as cases.h reads them for the C++ tests. A row that does not parse throws, naming
// the file and the line.
import {readFileSync} from 'node:fs';

const fail = (file, line, what) => { throw new Error(`${file}:${line}: ${what}`); };

// Each line that holds more than a comment, with its number.
function rowsOf(file) {
    return readFileSync(file, 'utf8').split('\n')
        .map((text, i) => ({line: i + 1, text: text.replace(/#.*/, '').trim()}))
        .filter((row) => row.text !== '');
}

function pick(word, names, file, line, what) {
    if (!names.includes(word)) fail(file, line, `no such ${what}: '${word}'`);
    return word;
}

function number(word, file, line) {
    if (!/^-?\d+$/.test(word)) fail(file, line, `not a number: '${word}'`);
    return Number(word);
}

export const states = ['idle', 'running', 'running-mouse', 'running-end', 'box', 'box-end', 'stopped'];
export const keys = ['Space', 'Return', 'Enter', 'Tab', 'BackTab', 'Escape'];
export const outcomes = ['start-at-press', 'start-at-release', 'end', 'close-box', 'focus-end', 'focus-start', 'nothing'];
const modifierNames = ['shift', 'control', 'alt', 'system'];

// [{state, key, modifiers: {shift, control, alt, system}, repeats, outcome, text, line}]
export function readKeys(file) {
    const rows = rowsOf(file).map(({line, text}) => {
        const words = text.split(/\s+/);
        if (words.length !== 5) fail(file, line, 'a key row has five columns');
        const [state, key, held, repeats, outcome] = words;
        const modifiers = {shift: false, control: false, alt: false, system: false};
        if (held !== '-') for (const name of held.split('+')) modifiers[pick(name, modifierNames, file, line, 'modifier')] = true;
        const row = {
            state: pick(state, states, file, line, 'state'), key: pick(key, keys, file, line, 'key'), modifiers,
            repeats: number(repeats, file, line), outcome: pick(outcome, outcomes, file, line, 'outcome'), text, line,
        };
        if (row.repeats < 0) fail(file, line, 'repeats is 0 or more');
        return row;
    });
    if (rows.length === 0) throw new Error(`${file}: no rows`);
    return rows;
}

// A point: {where: 'centre' | 'pixel' | 'off' | 'off2', ball, x, y}.
function pointOf(word, file, line) {
    if (word === 'off' || word === 'off2') return {where: word, ball: 0, x: 0, y: 0};
    const match = /^(\d)(?:@(-?\d+),(-?\d+))?$/.exec(word);
    if (!match || match[1] === '0') fail(file, line, `no such point: '${word}'`);
    return match[2] === undefined ? {where: 'centre', ball: Number(match[1]), x: 0, y: 0}
        : {where: 'pixel', ball: Number(match[1]), x: Number(match[2]), y: Number(match[3])};
}

// A step: {action: 'press' | 'release' | 'move' | 'ticks' | 'lost' | 'hold', button: 'left' | 'middle' | 'right' | 'back' | 'forward', at, ticks}.
function stepOf(text, file, line) {
    const words = text.split(/\s+/);
    const [verb, button = 'left'] = words[0].split(':');
    if (words[0].includes(':') && verb !== 'press' && verb !== 'release') fail(file, line, 'only a press or release names a button');
    pick(button, ['left', 'middle', 'right', 'back', 'forward'], file, line, 'button');
    if (verb === 'lost' || verb === 'hold') {
        if (words.length !== 1) fail(file, line, `${verb} takes no point`);
        return {action: verb, button};
    }
    if (words.length !== 2) fail(file, line, `'${verb}' needs one point or number: '${text}'`);
    if (verb === 'ticks') return {action: 'ticks', button, ticks: number(words[1], file, line)};
    return {action: pick(verb, ['press', 'release', 'move'], file, line, 'step'), button, at: pointOf(words[1], file, line)};
}

// [{steps, clicks: [ball, ...], text, line}]
export function readPointer(file) {
    const rows = rowsOf(file).map(({line, text}) => {
        const split = Math.max(text.lastIndexOf(' '), text.lastIndexOf('\t'));
        if (split < 0) fail(file, line, 'a pointer row has steps and clicks');
        const steps = text.slice(0, split).trim().split(/,\s+/).map((step) => stepOf(step, file, line));
        const clicks = text.slice(split + 1);
        return {steps, clicks: clicks === '-' ? [] : clicks.split(',').map((b) => number(b, file, line)), text, line};
    });
    if (rows.length === 0) throw new Error(`${file}: no rows`);
    return rows;
}

// A point in the window's layout pixels; placeOf(n) gives ball n's place at rest: {left, top, width, height}.
export function pixelOf(point, placeOf) {
    if (point.where === 'centre' || point.where === 'pixel') {
        const place = placeOf(point.ball);
        return point.where === 'centre' ? {x: place.left + Math.floor(place.width / 2), y: place.top + Math.floor(place.height / 2)}
            : {x: place.left + point.x, y: place.top + point.y};
    }
    const first = placeOf(1);
    return {x: first.left - 4, y: first.top + Math.floor(first.height / 2) - (point.where === 'off2' ? 40 : 0)};
}
