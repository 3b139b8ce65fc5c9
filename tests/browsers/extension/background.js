// Makes the bookmarks of fixture.json, folders nested as they stand there, through chrome.bookmarks:
// "bookmark_bar" into the bookmarks bar, "other" into Other bookmarks. A profile that has them already
// (the browser started again) gets nothing more.
async function make(parentId, nodes) {
  for (const node of nodes) {
    if (node.children) {
      const folder = await chrome.bookmarks.create({parentId, title: node.title});
      await make(folder.id, node.children);
    } else {
      await chrome.bookmarks.create({parentId, title: node.title, url: node.url});
    }
  }
}

async function main() {
  const roots = await chrome.bookmarks.getChildren('0');
  // The roots by their kind where the browser names it, else in their order (bar, other, mobile).
  const byKind = (kind, index) => roots.find((r) => r.folderType === kind) || roots[index];
  const bar = byKind('bookmarks-bar', 0);
  const other = byKind('other', 1);
  const made = (await chrome.bookmarks.getChildren(bar.id)).length + (await chrome.bookmarks.getChildren(other.id)).length;
  if (made > 0) return;
  const fixture = await (await fetch(chrome.runtime.getURL('fixture.json'))).json();
  await make(bar.id, fixture.bookmark_bar);
  await make(other.id, fixture.other);
}

main();
