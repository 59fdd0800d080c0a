// The web UI's rooms and the one direction their imports run (top to bottom):
//   shell → media → games → mining → account → base → desktop
// desktop/update (the updater's screens and checks) sits just above base. Test files and test helpers
// may reach across; everything else imports only downward and never in a circle.
const src = '^ui/src/';
const tests = '(\\.test\\.tsx?$|/testing/)';
const room = (name) => `${src}${name}/`;
const rooms = ['shell', 'media', 'games', 'mining', 'account', 'base'];

const upward = rooms.slice(1).map((name, i) => ({
  name: `${name}-imports-upward`,
  comment: `${name}/ imports only rooms below it: ${rooms.slice(i + 2).join(', ')}, desktop`,
  severity: 'error',
  from: { path: room(name), pathNot: tests },
  to: { path: `${src}(${rooms.slice(0, i + 1).join('|')})/` },
}));

module.exports = {
  forbidden: [
    {
      name: 'no-circular',
      comment: 'an import cycle ties its modules together: break it with a downward import or an event',
      severity: 'error',
      from: { path: src, pathNot: tests },
      to: { circular: true },
    },
    ...upward,
    {
      name: 'base-imports-updater',
      comment: 'base/ stands on the host bridge only, not on the updater above it',
      severity: 'error',
      from: { path: room('base'), pathNot: tests },
      to: { path: room('desktop/update') },
    },
    {
      name: 'desktop-bridge-imports-rooms',
      comment: 'the host bridge is the floor: it imports no other room',
      severity: 'error',
      from: { path: room('desktop'), pathNot: `${tests}|${room('desktop/update')}` },
      to: { path: `${src}(${rooms.join('|')}|desktop/update)/` },
    },
    {
      name: 'updater-imports-upward',
      comment: 'desktop/update/ imports base/ and the host bridge only',
      severity: 'error',
      from: { path: room('desktop/update'), pathNot: tests },
      to: { path: `${src}(${rooms.slice(0, -1).join('|')})/` },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    exclude: { path: '(node_modules|\\.d\\.ts$)' },
    tsPreCompilationDeps: true,
    enhancedResolveOptions: { extensions: ['.ts', '.tsx', '.js', '.json'] },
  },
};
