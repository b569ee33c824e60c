// junit-reporter.mjs: node's test runner's results as a JUnit report, for the test command's counts.
// Node has a JUnit reporter of its own only from version 20.10; Debian 12's node is 18, and this one
// works on both. Each test is one <testcase>: a skipped one (a browser that lacks the means) has
// <skipped type="skipped"/>, a failed or cancelled one <failure/> with its error. Suites are no cases.
const escape = (text) => String(text).replace(/[<>&"]/g, (c) => ({'<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;'})[c])
    // XML 1.0 has no place for most control characters, which an error's message may hold.
    .replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f]/g, '');

export default async function* junit(source) {
    const cases = [];
    let failed = 0, skipped = 0;
    for await (const {type, data} of source) {
        if ((type !== 'test:pass' && type !== 'test:fail') || data.details?.type === 'suite') continue;
        const seconds = ((data.details?.duration_ms ?? 0) / 1000).toFixed(3);
        const where = data.file ? ` classname="${escape(data.file.replace(/^.*\//, ''))}"` : '';
        let inner = '';
        if (type === 'test:fail') {
            failed += 1;
            const error = data.details?.error;
            const message = error?.cause?.message ?? error?.message ?? 'failed';
            inner = `<failure message="${escape(message)}">${escape(error?.cause?.stack ?? error?.stack ?? message)}</failure>`;
        } else if (data.skip !== undefined && data.skip !== false) {
            skipped += 1;
            inner = `<skipped type="skipped" message="${escape(data.skip === true ? '' : data.skip)}"/>`;
        } else if (data.todo !== undefined && data.todo !== false) {
            skipped += 1;
            inner = `<skipped type="todo"/>`;
        }
        cases.push(`  <testcase name="${escape(data.name)}"${where} time="${seconds}">${inner}</testcase>`);
    }
    yield '<?xml version="1.0" encoding="utf-8"?>\n';
    yield `<testsuite name="the page's tests" tests="${cases.length}" failures="${failed}" skipped="${skipped}">\n`;
    yield cases.join('\n') + '\n';
    yield '</testsuite>\n';
}
