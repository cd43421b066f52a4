#pragma once

class QTableView;

// Draws, once the window is on screen and the loop idle, what the table's first rows will
// draw: the printable ASCII letters of the table's two fonts at each place between pixels,
// and the status images at the size of the table's rows. Qt renders a glyph or an image the
// first time it is drawn and keeps it; without this, the first paint after an add, in which
// the status line, the bars and the table all change, paid for every one of them at once.
// Each font and the images are drawn in a turn of the loop of their own.
void warmUpPainting(QTableView* table);
