// The least data a JPEG file can hold for the picture its frame header declares. A progressive decoder keeps the
// coefficients of the whole picture before it finds its data cut short (some gigabytes and many seconds for a file of
// a few dozen kilobytes declaring 16000 x 16000 pixels): a file smaller than any complete coding of its picture is
// known to be damaged from its header alone.
#pragma once

#include <cstdint>
#include <cstdio>

// The fewest bytes any complete Huffman coding of the frame can take: every block of every component has its DC
// coefficient coded (in one scan or more), each with a Huffman code of one bit at least, and nothing else is counted.
// Zero where the frame gives no such bound (a height that a DNL marker gives later, sampling factors out of range).
uint64_t LeastHuffmanCodedBytes(uint32_t width, uint32_t height, int components, const uint8_t* samplingFactors);

// False only when the file, read by `stream` from its start, is Huffman-coded (baseline, extended sequential or
// progressive) and smaller than LeastHuffmanCodedBytes of its frame. True for every other file and wherever its
// markers leave a doubt (arithmetic coding may code a block in less than a bit): the decoder judges those.
bool JpegDataCanFillFrame(std::FILE* stream);
