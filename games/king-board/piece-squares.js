// What a piece is worth on each square, in hundredths of a pawn: once for the middlegame, once for the
// endgame; a position is valued between the two by how much material is left (its phase).
// Tables read like a board from White's side, rank 8 on top; Black reads them mirrored.

const MATERIAL_MG = [0, 85, 320, 340, 480, 980, 0];
const MATERIAL_EG = [0, 100, 290, 310, 520, 950, 0];
/** How much each kind counts towards the middlegame; a full set of pieces makes PHASE_FULL. */
export const PHASE = [0, 0, 1, 1, 2, 4, 0, 0];
export const PHASE_FULL = 24;

const PAWN_MG = [
  0, 0, 0, 0, 0, 0, 0, 0,
  50, 50, 50, 55, 55, 50, 50, 50,
  12, 14, 22, 32, 32, 22, 14, 12,
  4, 6, 12, 26, 26, 12, 6, 4,
  0, 0, 8, 22, 22, 6, 0, 0,
  4, -2, -4, 4, 4, -6, -2, 4,
  5, 10, 10, -22, -22, 10, 10, 5,
  0, 0, 0, 0, 0, 0, 0, 0,
];
const PAWN_EG = [
  0, 0, 0, 0, 0, 0, 0, 0,
  95, 90, 85, 80, 80, 85, 90, 95,
  55, 52, 48, 45, 45, 48, 52, 55,
  30, 28, 25, 22, 22, 25, 28, 30,
  14, 12, 10, 8, 8, 10, 12, 14,
  4, 4, 2, 0, 0, 2, 4, 4,
  0, 0, 0, 0, 0, 0, 0, 0,
  0, 0, 0, 0, 0, 0, 0, 0,
];
const KNIGHT_ANY = [
  -50, -38, -30, -28, -28, -30, -38, -50,
  -38, -18, 0, 4, 4, 0, -18, -38,
  -28, 4, 12, 16, 16, 12, 4, -28,
  -26, 6, 16, 22, 22, 16, 6, -26,
  -26, 2, 14, 20, 20, 14, 2, -26,
  -28, 2, 10, 12, 12, 10, 2, -28,
  -38, -18, 0, 4, 4, 0, -18, -38,
  -50, -34, -28, -26, -26, -28, -34, -50,
];
const BISHOP_ANY = [
  -20, -10, -10, -10, -10, -10, -10, -20,
  -10, 0, 0, 0, 0, 0, 0, -10,
  -10, 0, 5, 10, 10, 5, 0, -10,
  -10, 5, 6, 12, 12, 6, 5, -10,
  -10, 2, 12, 12, 12, 12, 2, -10,
  -10, 10, 10, 8, 8, 10, 10, -10,
  -10, 8, 0, 2, 2, 0, 8, -10,
  -20, -10, -12, -10, -10, -12, -10, -20,
];
const ROOK_ANY = [
  2, 4, 6, 8, 8, 6, 4, 2,
  12, 16, 16, 16, 16, 16, 16, 12,
  -4, 0, 0, 2, 2, 0, 0, -4,
  -4, 0, 0, 2, 2, 0, 0, -4,
  -4, 0, 0, 2, 2, 0, 0, -4,
  -4, 0, 0, 2, 2, 0, 0, -4,
  -6, -2, 0, 2, 2, 0, -2, -6,
  -2, 0, 2, 8, 8, 6, 0, -2,
];
const QUEEN_ANY = [
  -20, -10, -10, -5, -5, -10, -10, -20,
  -10, 0, 0, 0, 0, 0, 0, -10,
  -10, 0, 5, 5, 5, 5, 0, -10,
  -5, 0, 5, 5, 5, 5, 0, -5,
  -5, 0, 5, 5, 5, 5, 0, -5,
  -10, 2, 5, 5, 5, 5, 0, -10,
  -10, 0, 2, 0, 0, 0, 0, -10,
  -20, -10, -10, -2, -5, -10, -10, -20,
];
// Sheltered behind its pawns while queens are about; in the centre once the board empties.
const KING_MG = [
  -40, -45, -45, -50, -50, -45, -45, -40,
  -40, -45, -45, -50, -50, -45, -45, -40,
  -40, -45, -45, -50, -50, -45, -45, -40,
  -40, -45, -45, -50, -50, -45, -45, -40,
  -30, -40, -40, -45, -45, -40, -40, -30,
  -20, -30, -30, -35, -35, -30, -30, -20,
  10, 10, -8, -20, -20, -8, 10, 10,
  18, 28, 12, -6, 0, 8, 30, 18,
];
const KING_EG = [
  -50, -36, -28, -20, -20, -28, -36, -50,
  -30, -16, -4, 2, 2, -4, -16, -30,
  -26, -4, 16, 24, 24, 16, -4, -26,
  -26, -2, 24, 32, 32, 24, -2, -26,
  -26, -2, 24, 32, 32, 24, -2, -26,
  -26, -6, 14, 20, 20, 14, -6, -26,
  -30, -26, -4, 0, 0, -4, -26, -30,
  -50, -36, -28, -24, -24, -28, -36, -50,
];

const MG = [null, PAWN_MG, KNIGHT_ANY, BISHOP_ANY, ROOK_ANY, QUEEN_ANY, KING_MG];
const EG = [null, PAWN_EG, KNIGHT_ANY, BISHOP_ANY, ROOK_ANY, QUEEN_ANY, KING_EG];

/** Material plus square bonus of a piece (kind | 8 for Black) on a 0x88 square, at piece * 128 + square. */
export const SQUARE_VALUE_MG = new Int16Array(16 * 128);
export const SQUARE_VALUE_EG = new Int16Array(16 * 128);
for (let kind = 1; kind <= 6; kind += 1) {
  for (let sq = 0; sq < 128; sq += 1) {
    if (sq & 0x88) continue;
    const rank = sq >> 4;
    const file = sq & 7;
    for (const black of [0, 8]) {
      const row = black ? rank : 7 - rank;
      SQUARE_VALUE_MG[(kind | black) * 128 + sq] = MATERIAL_MG[kind] + MG[kind][row * 8 + file];
      SQUARE_VALUE_EG[(kind | black) * 128 + sq] = MATERIAL_EG[kind] + EG[kind][row * 8 + file];
    }
  }
}
