/*
 * Writes the icon to a temporary file, reads it back as bytes and decodes them by hand. The
 * directory entries give each image's size and offset, and the header, colour and mask checks all
 * index from that offset. A failed ASSERT ends the test, so the size checks come before the reads
 * that rely on them.
 */
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

#include "Icon.h"
#include "TestDataSet.h"

namespace
{
    // Low byte first, so bytes 28 01 give 0x0128; the caller must make sure that i + 1 is inside
    // the buffer.
    uint32_t Read16(const std::vector<uint8_t> &b, size_t i) { return b[i] | (b[i + 1] << 8); }
    uint32_t Read32(const std::vector<uint8_t> &b, size_t i) { return Read16(b, i) | (Read16(b, i + 2) << 16); }
}

TEST(Icon, HoldsA32AndA16PixelImageWithColourAndMask)
{
    std::string strPath = (std::filesystem::temp_directory_path() / "datagen-test-icon.ico").string();
    ASSERT_TRUE(WriteIcon(strPath));
    std::vector<uint8_t> File = ReadFile(strPath);
    std::remove(strPath.c_str());
    ASSERT_GE(File.size(), 6u + 2 * 16u);

    EXPECT_EQ(Read16(File, 0), 0u);
    EXPECT_EQ(Read16(File, 2), 1u) << "not an icon";
    ASSERT_EQ(Read16(File, 4), 2u);
    const int SIZES[2] = { 32, 16 };
    for (int i = 0; i < 2; ++i)
    {
        const size_t e = 6 + 16 * i;
        int n = SIZES[i];
        EXPECT_EQ(File[e], n);
        EXPECT_EQ(File[e + 1], n);
        EXPECT_EQ(Read16(File, e + 4), 1u);
        EXPECT_EQ(Read16(File, e + 6), 32u);
        uint32_t nBytes = Read32(File, e + 8), nOffset = Read32(File, e + 12);
        // Mask rows hold one bit a pixel, padded to 4 bytes: the 16 pixel image needs 2 bytes but
        // takes 4, so its size is 40 + 1024 + 64 = 1128.
        const uint32_t nMaskRow = ((n + 31) / 32) * 4;
        ASSERT_EQ(nBytes, 40u + n * n * 4u + nMaskRow * n);
        ASSERT_LE(nOffset + nBytes, File.size());

        // BITMAPINFOHEADER: the height counts colour bitmap and mask together.
        EXPECT_EQ(Read32(File, nOffset), 40u);
        EXPECT_EQ(Read32(File, nOffset + 4), uint32_t(n));
        EXPECT_EQ(Read32(File, nOffset + 8), uint32_t(2 * n));
        EXPECT_EQ(Read16(File, nOffset + 14), 32u);

        // Rows run bottom-up. The mask is set exactly where the colour is transparent.
        auto Pixel = [&](int x, int y) { return &File[nOffset + 40 + (size_t(n - 1 - y) * n + x) * 4]; };
        auto Masked = [&](int x, int y) {
            // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
            return (File[nOffset + 40 + n * n * 4 + size_t(n - 1 - y) * nMaskRow + x / 8] >> (7 - x % 8)) & 1;
        };
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                ASSERT_EQ(Masked(x, y), Pixel(x, y)[3] < 128) << n << " px icon at " << x << "," << y;
        EXPECT_TRUE(Masked(0, 0)) << "rounded corner";
        EXPECT_EQ(Pixel(n / 2, n / 2)[3], 255);

        // Sky above (blue first in BGRA), hill below (green).
        const uint8_t *pSky = Pixel(n / 4, n / 8), *pHill = Pixel(n / 2, n - 3);
        EXPECT_GT(pSky[0], pSky[2] + 40) << n << " px icon: sky";
        EXPECT_GT(pHill[1], pHill[2] + 40) << n << " px icon: hill";
        EXPECT_GT(pHill[1], pHill[0] + 40) << n << " px icon: hill";
    }
}
