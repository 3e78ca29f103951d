// Reads every .cho file of a folder with a peer ChordPro parser and prints, as JSON, each file's
// chords in order: {"name.cho": [[chord, words after it, annotation], ...], ...}.
// Usage: node peer_chords.mjs <folder> <node_modules folder holding chordsheetjs>
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const folder = process.argv[2];
const ChordSheetJS = createRequire(join(process.argv[3], 'index.js'))('chordsheetjs');
const result = {};
for (const name of readdirSync(folder).filter((n) => n.endsWith('.cho')).sort()) {
    const song = new ChordSheetJS.ChordProParser().parse(readFileSync(join(folder, name), 'utf8'));
    const items = [];
    for (const line of song.lines) {
        for (const item of line.items) {
            if (item instanceof ChordSheetJS.ChordLyricsPair && (item.chords || item.annotation))
                items.push([item.chords, item.lyrics ?? '', item.annotation ?? '']);
        }
    }
    result[name] = items;
}
process.stdout.write(JSON.stringify(result));
