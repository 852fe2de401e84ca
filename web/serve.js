// Serves a folder (the site) on 127.0.0.1, with the cross-origin isolation headers, so that the
// page also works where they are required.
//   node web/serve.js DIR [PORT]         (PORT 0: any free one; the address is printed)
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};

function serve(dir, port, ready) {
  const root = fs.realpathSync(dir);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    let name = decodeURIComponent(url.pathname);
    if (name.endsWith("/")) name += "index.html";
    // Only files inside the folder: a path that climbs out of it is not found.
    const file = path.resolve(root, "." + path.posix.normalize("/" + name));
    if (!file.startsWith(root + path.sep) || !["GET", "HEAD"].includes(request.method)) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cross-Origin-Opener-Policy": "same-origin",
        "Cross-Origin-Embedder-Policy": "require-corp",
        "Cache-Control": "no-cache",
      });
      response.end(request.method === "HEAD" ? undefined : bytes);
    });
  });
  server.listen(port, "127.0.0.1", () => ready(server, server.address().port));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error("usage: node web/serve.js DIR [PORT]");
    process.exit(2);
  }
  serve(dir, Number(port || 8080), (server, p) =>
    console.log(`serving ${dir} on http://127.0.0.1:${p}/ (Ctrl-C stops)`));
}
