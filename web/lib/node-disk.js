// A node program on the machine's own files: what it writes is kept as on a disk, so
// the game's storage counts as persistent and needs no flush.
Module.dragonsStorage = { persistent: true, pending: false, flush: function () {} };
