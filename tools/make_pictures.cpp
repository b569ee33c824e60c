// make_pictures.cpp: writes the game's stored pictures (balls, floor bar, icon) into a folder.
// Run once by hand when a picture changes: make_pictures pictures/
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Draws each picture as a grid of palette indices, then encodes it by hand, byte by byte, as a
// bitmap or icon. The path is ball or icon to Pixels, then bmp4 or ico4 into a Bytes buffer, then
// write to disk; the floor, being one colour, skips the grid. Sizes and offsets go into the
// headers before the data they describe, so the encoders work them out in advance and must append
// exactly that many bytes, in file order.
constexpr int kSize = 32;
using Pixels = std::array<std::array<std::uint8_t, kSize>, kSize>;  // [row][column], palette indices

struct Rgb {
    std::uint8_t r, g, b;
};
constexpr std::array<Rgb, 16> kPalette{{{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                        {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}}};
// Positions in kPalette, so the two change together. They stay below 16 because pixels4 packs two
// into a byte.
constexpr std::uint8_t kBlack = 0, kSilver = 7, kRed = 9, kLime = 10, kYellow = 11, kBlue = 12,
                       kFuchsia = 13, kWhite = 15;

// First and last disc column of rows 0 to 15; the lower half mirrors it.
constexpr std::array<std::pair<int, int>, 16> kDiscHalf{{{12, 19}, {9, 22}, {7, 24}, {6, 25}, {5, 26},
                                                         {4, 27}, {3, 28}, {2, 29}, {2, 29}, {1, 30},
                                                         {1, 30}, {1, 30}, {0, 31}, {0, 31}, {0, 31},
                                                         {0, 31}}};

// The lower half reads the table backwards: row 31 uses entry 0, columns 12 to 19. Places off the
// grid count as outside, which lets ball ask about neighbours beyond the border.
bool inDisc(int row, int column) {
    if (row < 0 || row >= kSize || column < 0 || column >= kSize) return false;
    const auto [first, last] = kDiscHalf[static_cast<std::size_t>(row < 16 ? row : 31 - row)];
    return column >= first && column <= last;
}

Pixels ball(std::uint8_t colour) {
    Pixels p{};
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            // A disc pixel with any of its four neighbours outside is outline. In row 1, column 11
            // is black since row 0 starts at column 12, while column 12 takes the colour.
            const bool edge = !inDisc(r - 1, c) || !inDisc(r + 1, c) || !inDisc(r, c - 1) || !inDisc(r, c + 1);
            p[r][c] = !inDisc(r, c) ? kWhite : edge ? kBlack : colour;
        }
    }
    return p;
}

// A disc filling the box of rows r0..r1 and columns c0..c1: the ellipse through the box's sides.
void fillDisc(Pixels& p, int r0, int r1, int c0, int c1, std::uint8_t colour) {
    const double cy = (r0 + r1 + 1) / 2.0, cx = (c0 + c1 + 1) / 2.0;
    const double ry = (r1 - r0 + 1) / 2.0, rx = (c1 - c0 + 1) / 2.0;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            // Pixels are tested at their centres. For rows 2 to 12 and columns 2 to 11, row 2
            // gives dy = -5/5.5, so only columns 5 to 8 are filled.
            const double dy = (r + 0.5 - cy) / ry, dx = (c + 0.5 - cx) / rx;
            if (dx * dx + dy * dy <= 1.0) p[r][c] = colour;
        }
    }
}

Pixels icon() {
    Pixels p{};
    for (auto& row : p) row.fill(kWhite);
    fillDisc(p, 2, 12, 2, 11, kBlue);
    fillDisc(p, 13, 22, 15, 26, kLime);
    fillDisc(p, 3, 14, 16, 27, kFuchsia);  // after lime: fuchsia covers it
    fillDisc(p, 18, 29, 2, 13, kRed);
    return p;
}

// Little-endian whatever the host: 3780 (0x0EC4) as u32 becomes C4 0E 00 00. u8 keeps only the low
// eight bits.
class Bytes {
public:
    void u8(std::uint32_t v) { data.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v) { u8(v & 0xFF); u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    std::vector<std::uint8_t> data;
};

// Appends exactly 40 bytes, the size its first field states and the callers' sums count on. A
// positive height means bottom-up rows.
void infoHeader(Bytes& b, int height, int bits, std::uint32_t imageBytes, int colours) {
    b.u32(40);
    b.u32(kSize);
    b.u32(static_cast<std::uint32_t>(height));
    b.u16(1);
    b.u16(static_cast<std::uint32_t>(bits));
    b.u32(0);  // no compression
    b.u32(imageBytes);
    b.u32(3780);  // 96 pixels per inch
    b.u32(3780);
    b.u32(static_cast<std::uint32_t>(colours));
    b.u32(0);
}

void palette(Bytes& b, int entries) {
    for (int i = 0; i < entries; ++i) {
        // Entries past the sixteenth are black filler; bmp8 counts all 256 in its offset.
        const Rgb c = i < 16 ? kPalette[static_cast<std::size_t>(i)] : Rgb{0, 0, 0};
        b.u8(c.b); b.u8(c.g); b.u8(c.r); b.u8(0);
    }
}

// Bitmaps store their rows bottom-up.
void pixels4(Bytes& b, const Pixels& p) {
    for (int r = kSize - 1; r >= 0; --r) {
        // The left pixel takes the high four bits. A row is 16 bytes, already a multiple of four,
        // so it needs no padding.
        for (int c = 0; c < kSize; c += 2) b.u8(static_cast<std::uint32_t>(p[r][c] << 4 | p[r][c + 1]));
    }
}

Bytes bmp4(const Pixels& p) {
    Bytes b;
    // The pixels start at 118 and the file is 630 bytes long.
    const std::uint32_t offset = 14 + 40 + 16 * 4, image = kSize * kSize / 2;
    b.u16('B' | 'M' << 8); b.u32(offset + image); b.u32(0); b.u32(offset);
    infoHeader(b, kSize, 4, image, 16);
    palette(b, 16);
    pixels4(b, p);
    return b;
}

Bytes bmp8(std::uint8_t index) {
    Bytes b;
    const std::uint32_t offset = 14 + 40 + 256 * 4, image = kSize * kSize;
    b.u16('B' | 'M' << 8); b.u32(offset + image); b.u32(0); b.u32(offset);
    infoHeader(b, kSize, 8, image, 256);
    palette(b, 256);
    for (std::uint32_t i = 0; i < image; ++i) b.u8(index);
    return b;
}

Bytes ico4(const Pixels& p) {
    Bytes b;
    // Header 40, palette 64, pixels 512 and mask 128 (one bit a pixel, four bytes a row) make 744.
    const std::uint32_t image = 40 + 16 * 4 + kSize * kSize / 2 + kSize * 4;
    b.u16(0); b.u16(1); b.u16(1);                    // an icon file with one image
    b.u8(kSize); b.u8(kSize); b.u8(16); b.u8(0);     // 32x32, 16 colours
    b.u16(1); b.u16(4); b.u32(image); b.u32(6 + 16);  // planes, bits, size, offset
    // The height is doubled because an icon's header counts the colour rows and the mask rows
    // together.
    infoHeader(b, kSize * 2, 4, kSize * kSize / 2 + kSize * 4, 16);
    palette(b, 16);
    pixels4(b, p);
    for (int i = 0; i < kSize * 4; ++i) b.u8(0);  // AND mask: every pixel opaque
    return b;
}

bool write(const std::filesystem::path& path, const Bytes& b) {
    // Text mode on Windows would put a carriage return before each byte 10, which a black pixel
    // left of a lime one packs to.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data.data()), static_cast<std::streamsize>(b.data.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    constexpr std::array<std::uint8_t, 9> kBallColours{kBlue, kSilver, kLime, kFuchsia, kRed,
                                                       kYellow, kBlue, kLime, kRed};
    bool ok = true;
    for (std::size_t i = 0; i < kBallColours.size(); ++i) {
        // write stands before ok so that the remaining pictures are still tried after a failure.
        ok = write(dir / ("ball" + std::to_string(i + 1) + ".bmp"), bmp4(ball(kBallColours[i]))) && ok;
    }
    ok = write(dir / "floor.bmp", bmp8(kRed)) && ok;
    ok = write(dir / "pimbolo.ico", ico4(icon())) && ok;
    if (!ok) std::fprintf(stderr, "could not write the pictures into %s\n", argv[1]);
    return ok ? 0 : 1;
}
