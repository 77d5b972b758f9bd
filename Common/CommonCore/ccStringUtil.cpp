// ccStringUtil text functions: comparison and natural order, ASCII and extended case mapping,
// searching, in-place editing, words, tokens and lines, character classes and localised-text markup.
#include "Common/CommonCore/ccStringUtil.h"

#include <cctype>
#include <cstring>
#include <cwctype>

namespace CommonCore
{
    namespace
    {
        // Lower-case letters and their simple (one-to-one) upper-case partners, in block order: Basic
        // Latin, Latin-1, Latin Extended-A and -B, IPA, Latin Extended Additional, Greek and Coptic,
        // Greek Extended, Cyrillic, Armenian, Georgian, circled and full-width Latin. The pairs are those
        // of Unicode 1.1 whose partner is a capital (not a title-case form) and ƕ ƿ ǹ ș ț ȝ ȟ; ɘ pairs
        // with Ǝ and the Georgian letters U+10D0-U+10F5 with U+10A0-U+10C5. 666 pairs, zero-terminated.
        constexpr char16_t s_caseLower[] = {
            0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070,
            0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5,
            0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5,
            0x00F6, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, 0x0101, 0x0103, 0x0105, 0x0107, 0x0109, 0x010B, 0x010D,
            0x010F, 0x0111, 0x0113, 0x0115, 0x0117, 0x0119, 0x011B, 0x011D, 0x011F, 0x0121, 0x0123, 0x0125, 0x0127, 0x0129, 0x012B, 0x012D,
            0x012F, 0x0133, 0x0135, 0x0137, 0x013A, 0x013C, 0x013E, 0x0140, 0x0142, 0x0144, 0x0146, 0x0148, 0x014B, 0x014D, 0x014F, 0x0151,
            0x0153, 0x0155, 0x0157, 0x0159, 0x015B, 0x015D, 0x015F, 0x0161, 0x0163, 0x0165, 0x0167, 0x0169, 0x016B, 0x016D, 0x016F, 0x0171,
            0x0173, 0x0175, 0x0177, 0x017A, 0x017C, 0x017E, 0x0183, 0x0185, 0x0188, 0x018C, 0x0192, 0x0195, 0x0199, 0x01A1, 0x01A3, 0x01A5,
            0x01A8, 0x01AD, 0x01B0, 0x01B4, 0x01B6, 0x01B9, 0x01BD, 0x01BF, 0x01C6, 0x01C9, 0x01CC, 0x01CE, 0x01D0, 0x01D2, 0x01D4, 0x01D6,
            0x01D8, 0x01DA, 0x01DC, 0x01DD, 0x01DF, 0x01E1, 0x01E3, 0x01E5, 0x01E7, 0x01E9, 0x01EB, 0x01ED, 0x01EF, 0x01F3, 0x01F5, 0x01F9,
            0x01FB, 0x01FD, 0x01FF, 0x0201, 0x0203, 0x0205, 0x0207, 0x0209, 0x020B, 0x020D, 0x020F, 0x0211, 0x0213, 0x0215, 0x0217, 0x0219,
            0x021B, 0x021D, 0x021F, 0x0253, 0x0254, 0x0256, 0x0257, 0x0258, 0x0259, 0x025B, 0x0260, 0x0263, 0x0268, 0x0269, 0x026F, 0x0272,
            0x0275, 0x0280, 0x0283, 0x0288, 0x028A, 0x028B, 0x0292, 0x1E01, 0x1E03, 0x1E05, 0x1E07, 0x1E09, 0x1E0B, 0x1E0D, 0x1E0F, 0x1E11,
            0x1E13, 0x1E15, 0x1E17, 0x1E19, 0x1E1B, 0x1E1D, 0x1E1F, 0x1E21, 0x1E23, 0x1E25, 0x1E27, 0x1E29, 0x1E2B, 0x1E2D, 0x1E2F, 0x1E31,
            0x1E33, 0x1E35, 0x1E37, 0x1E39, 0x1E3B, 0x1E3D, 0x1E3F, 0x1E41, 0x1E43, 0x1E45, 0x1E47, 0x1E49, 0x1E4B, 0x1E4D, 0x1E4F, 0x1E51,
            0x1E53, 0x1E55, 0x1E57, 0x1E59, 0x1E5B, 0x1E5D, 0x1E5F, 0x1E61, 0x1E63, 0x1E65, 0x1E67, 0x1E69, 0x1E6B, 0x1E6D, 0x1E6F, 0x1E71,
            0x1E73, 0x1E75, 0x1E77, 0x1E79, 0x1E7B, 0x1E7D, 0x1E7F, 0x1E81, 0x1E83, 0x1E85, 0x1E87, 0x1E89, 0x1E8B, 0x1E8D, 0x1E8F, 0x1E91,
            0x1E93, 0x1E95, 0x1EA1, 0x1EA3, 0x1EA5, 0x1EA7, 0x1EA9, 0x1EAB, 0x1EAD, 0x1EAF, 0x1EB1, 0x1EB3, 0x1EB5, 0x1EB7, 0x1EB9, 0x1EBB,
            0x1EBD, 0x1EBF, 0x1EC1, 0x1EC3, 0x1EC5, 0x1EC7, 0x1EC9, 0x1ECB, 0x1ECD, 0x1ECF, 0x1ED1, 0x1ED3, 0x1ED5, 0x1ED7, 0x1ED9, 0x1EDB,
            0x1EDD, 0x1EDF, 0x1EE1, 0x1EE3, 0x1EE5, 0x1EE7, 0x1EE9, 0x1EEB, 0x1EED, 0x1EEF, 0x1EF1, 0x1EF3, 0x1EF5, 0x1EF7, 0x1EF9, 0x03AC,
            0x03AD, 0x03AE, 0x03AF, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD,
            0x03BE, 0x03BF, 0x03C0, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7, 0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE,
            0x03E3, 0x03E5, 0x03E7, 0x03E9, 0x03EB, 0x03ED, 0x03EF, 0x1F00, 0x1F01, 0x1F02, 0x1F03, 0x1F04, 0x1F05, 0x1F06, 0x1F07, 0x1F10,
            0x1F11, 0x1F12, 0x1F13, 0x1F14, 0x1F15, 0x1F20, 0x1F21, 0x1F22, 0x1F23, 0x1F24, 0x1F25, 0x1F26, 0x1F27, 0x1F30, 0x1F31, 0x1F32,
            0x1F33, 0x1F34, 0x1F35, 0x1F36, 0x1F37, 0x1F40, 0x1F41, 0x1F42, 0x1F43, 0x1F44, 0x1F45, 0x1F51, 0x1F53, 0x1F55, 0x1F57, 0x1F60,
            0x1F61, 0x1F62, 0x1F63, 0x1F64, 0x1F65, 0x1F66, 0x1F67, 0x1F70, 0x1F71, 0x1F72, 0x1F73, 0x1F74, 0x1F75, 0x1F76, 0x1F77, 0x1F78,
            0x1F79, 0x1F7A, 0x1F7B, 0x1F7C, 0x1F7D, 0x1FB0, 0x1FB1, 0x1FD0, 0x1FD1, 0x1FE0, 0x1FE1, 0x1FE5, 0x0430, 0x0431, 0x0432, 0x0433,
            0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443,
            0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0451, 0x0452, 0x0453, 0x0454,
            0x0455, 0x0456, 0x0457, 0x0458, 0x0459, 0x045A, 0x045B, 0x045C, 0x045E, 0x045F, 0x0461, 0x0463, 0x0465, 0x0467, 0x0469, 0x046B,
            0x046D, 0x046F, 0x0471, 0x0473, 0x0475, 0x0477, 0x0479, 0x047B, 0x047D, 0x047F, 0x0481, 0x0491, 0x0493, 0x0495, 0x0497, 0x0499,
            0x049B, 0x049D, 0x049F, 0x04A1, 0x04A3, 0x04A5, 0x04A7, 0x04A9, 0x04AB, 0x04AD, 0x04AF, 0x04B1, 0x04B3, 0x04B5, 0x04B7, 0x04B9,
            0x04BB, 0x04BD, 0x04BF, 0x04C2, 0x04C4, 0x04C8, 0x04CC, 0x04D1, 0x04D3, 0x04D5, 0x04D7, 0x04D9, 0x04DB, 0x04DD, 0x04DF, 0x04E1,
            0x04E3, 0x04E5, 0x04E7, 0x04E9, 0x04EB, 0x04EF, 0x04F1, 0x04F3, 0x04F5, 0x04F9, 0x0561, 0x0562, 0x0563, 0x0564, 0x0565, 0x0566,
            0x0567, 0x0568, 0x0569, 0x056A, 0x056B, 0x056C, 0x056D, 0x056E, 0x056F, 0x0570, 0x0571, 0x0572, 0x0573, 0x0574, 0x0575, 0x0576,
            0x0577, 0x0578, 0x0579, 0x057A, 0x057B, 0x057C, 0x057D, 0x057E, 0x057F, 0x0580, 0x0581, 0x0582, 0x0583, 0x0584, 0x0585, 0x0586,
            0x10D0, 0x10D1, 0x10D2, 0x10D3, 0x10D4, 0x10D5, 0x10D6, 0x10D7, 0x10D8, 0x10D9, 0x10DA, 0x10DB, 0x10DC, 0x10DD, 0x10DE, 0x10DF,
            0x10E0, 0x10E1, 0x10E2, 0x10E3, 0x10E4, 0x10E5, 0x10E6, 0x10E7, 0x10E8, 0x10E9, 0x10EA, 0x10EB, 0x10EC, 0x10ED, 0x10EE, 0x10EF,
            0x10F0, 0x10F1, 0x10F2, 0x10F3, 0x10F4, 0x10F5, 0x24D0, 0x24D1, 0x24D2, 0x24D3, 0x24D4, 0x24D5, 0x24D6, 0x24D7, 0x24D8, 0x24D9,
            0x24DA, 0x24DB, 0x24DC, 0x24DD, 0x24DE, 0x24DF, 0x24E0, 0x24E1, 0x24E2, 0x24E3, 0x24E4, 0x24E5, 0x24E6, 0x24E7, 0x24E8, 0x24E9,
            0xFF41, 0xFF42, 0xFF43, 0xFF44, 0xFF45, 0xFF46, 0xFF47, 0xFF48, 0xFF49, 0xFF4A, 0xFF4B, 0xFF4C, 0xFF4D, 0xFF4E, 0xFF4F, 0xFF50,
            0xFF51, 0xFF52, 0xFF53, 0xFF54, 0xFF55, 0xFF56, 0xFF57, 0xFF58, 0xFF59, 0xFF5A, 0,
        };
        constexpr char16_t s_caseUpper[] = {
            0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050,
            0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5,
            0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5,
            0x00D6, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x0178, 0x0100, 0x0102, 0x0104, 0x0106, 0x0108, 0x010A, 0x010C,
            0x010E, 0x0110, 0x0112, 0x0114, 0x0116, 0x0118, 0x011A, 0x011C, 0x011E, 0x0120, 0x0122, 0x0124, 0x0126, 0x0128, 0x012A, 0x012C,
            0x012E, 0x0132, 0x0134, 0x0136, 0x0139, 0x013B, 0x013D, 0x013F, 0x0141, 0x0143, 0x0145, 0x0147, 0x014A, 0x014C, 0x014E, 0x0150,
            0x0152, 0x0154, 0x0156, 0x0158, 0x015A, 0x015C, 0x015E, 0x0160, 0x0162, 0x0164, 0x0166, 0x0168, 0x016A, 0x016C, 0x016E, 0x0170,
            0x0172, 0x0174, 0x0176, 0x0179, 0x017B, 0x017D, 0x0182, 0x0184, 0x0187, 0x018B, 0x0191, 0x01F6, 0x0198, 0x01A0, 0x01A2, 0x01A4,
            0x01A7, 0x01AC, 0x01AF, 0x01B3, 0x01B5, 0x01B8, 0x01BC, 0x01F7, 0x01C4, 0x01C7, 0x01CA, 0x01CD, 0x01CF, 0x01D1, 0x01D3, 0x01D5,
            0x01D7, 0x01D9, 0x01DB, 0x018E, 0x01DE, 0x01E0, 0x01E2, 0x01E4, 0x01E6, 0x01E8, 0x01EA, 0x01EC, 0x01EE, 0x01F1, 0x01F4, 0x01F8,
            0x01FA, 0x01FC, 0x01FE, 0x0200, 0x0202, 0x0204, 0x0206, 0x0208, 0x020A, 0x020C, 0x020E, 0x0210, 0x0212, 0x0214, 0x0216, 0x0218,
            0x021A, 0x021C, 0x021E, 0x0181, 0x0186, 0x0189, 0x018A, 0x018E, 0x018F, 0x0190, 0x0193, 0x0194, 0x0197, 0x0196, 0x019C, 0x019D,
            0x019F, 0x01A6, 0x01A9, 0x01AE, 0x01B1, 0x01B2, 0x01B7, 0x1E00, 0x1E02, 0x1E04, 0x1E06, 0x1E08, 0x1E0A, 0x1E0C, 0x1E0E, 0x1E10,
            0x1E12, 0x1E14, 0x1E16, 0x1E18, 0x1E1A, 0x1E1C, 0x1E1E, 0x1E20, 0x1E22, 0x1E24, 0x1E26, 0x1E28, 0x1E2A, 0x1E2C, 0x1E2E, 0x1E30,
            0x1E32, 0x1E34, 0x1E36, 0x1E38, 0x1E3A, 0x1E3C, 0x1E3E, 0x1E40, 0x1E42, 0x1E44, 0x1E46, 0x1E48, 0x1E4A, 0x1E4C, 0x1E4E, 0x1E50,
            0x1E52, 0x1E54, 0x1E56, 0x1E58, 0x1E5A, 0x1E5C, 0x1E5E, 0x1E60, 0x1E62, 0x1E64, 0x1E66, 0x1E68, 0x1E6A, 0x1E6C, 0x1E6E, 0x1E70,
            0x1E72, 0x1E74, 0x1E76, 0x1E78, 0x1E7A, 0x1E7C, 0x1E7E, 0x1E80, 0x1E82, 0x1E84, 0x1E86, 0x1E88, 0x1E8A, 0x1E8C, 0x1E8E, 0x1E90,
            0x1E92, 0x1E94, 0x1EA0, 0x1EA2, 0x1EA4, 0x1EA6, 0x1EA8, 0x1EAA, 0x1EAC, 0x1EAE, 0x1EB0, 0x1EB2, 0x1EB4, 0x1EB6, 0x1EB8, 0x1EBA,
            0x1EBC, 0x1EBE, 0x1EC0, 0x1EC2, 0x1EC4, 0x1EC6, 0x1EC8, 0x1ECA, 0x1ECC, 0x1ECE, 0x1ED0, 0x1ED2, 0x1ED4, 0x1ED6, 0x1ED8, 0x1EDA,
            0x1EDC, 0x1EDE, 0x1EE0, 0x1EE2, 0x1EE4, 0x1EE6, 0x1EE8, 0x1EEA, 0x1EEC, 0x1EEE, 0x1EF0, 0x1EF2, 0x1EF4, 0x1EF6, 0x1EF8, 0x0386,
            0x0388, 0x0389, 0x038A, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D,
            0x039E, 0x039F, 0x03A0, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x038C, 0x038E, 0x038F,
            0x03E2, 0x03E4, 0x03E6, 0x03E8, 0x03EA, 0x03EC, 0x03EE, 0x1F08, 0x1F09, 0x1F0A, 0x1F0B, 0x1F0C, 0x1F0D, 0x1F0E, 0x1F0F, 0x1F18,
            0x1F19, 0x1F1A, 0x1F1B, 0x1F1C, 0x1F1D, 0x1F28, 0x1F29, 0x1F2A, 0x1F2B, 0x1F2C, 0x1F2D, 0x1F2E, 0x1F2F, 0x1F38, 0x1F39, 0x1F3A,
            0x1F3B, 0x1F3C, 0x1F3D, 0x1F3E, 0x1F3F, 0x1F48, 0x1F49, 0x1F4A, 0x1F4B, 0x1F4C, 0x1F4D, 0x1F59, 0x1F5B, 0x1F5D, 0x1F5F, 0x1F68,
            0x1F69, 0x1F6A, 0x1F6B, 0x1F6C, 0x1F6D, 0x1F6E, 0x1F6F, 0x1FBA, 0x1FBB, 0x1FC8, 0x1FC9, 0x1FCA, 0x1FCB, 0x1FDA, 0x1FDB, 0x1FF8,
            0x1FF9, 0x1FEA, 0x1FEB, 0x1FFA, 0x1FFB, 0x1FB8, 0x1FB9, 0x1FD8, 0x1FD9, 0x1FE8, 0x1FE9, 0x1FEC, 0x0410, 0x0411, 0x0412, 0x0413,
            0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
            0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0401, 0x0402, 0x0403, 0x0404,
            0x0405, 0x0406, 0x0407, 0x0408, 0x0409, 0x040A, 0x040B, 0x040C, 0x040E, 0x040F, 0x0460, 0x0462, 0x0464, 0x0466, 0x0468, 0x046A,
            0x046C, 0x046E, 0x0470, 0x0472, 0x0474, 0x0476, 0x0478, 0x047A, 0x047C, 0x047E, 0x0480, 0x0490, 0x0492, 0x0494, 0x0496, 0x0498,
            0x049A, 0x049C, 0x049E, 0x04A0, 0x04A2, 0x04A4, 0x04A6, 0x04A8, 0x04AA, 0x04AC, 0x04AE, 0x04B0, 0x04B2, 0x04B4, 0x04B6, 0x04B8,
            0x04BA, 0x04BC, 0x04BE, 0x04C1, 0x04C3, 0x04C7, 0x04CB, 0x04D0, 0x04D2, 0x04D4, 0x04D6, 0x04D8, 0x04DA, 0x04DC, 0x04DE, 0x04E0,
            0x04E2, 0x04E4, 0x04E6, 0x04E8, 0x04EA, 0x04EE, 0x04F0, 0x04F2, 0x04F4, 0x04F8, 0x0531, 0x0532, 0x0533, 0x0534, 0x0535, 0x0536,
            0x0537, 0x0538, 0x0539, 0x053A, 0x053B, 0x053C, 0x053D, 0x053E, 0x053F, 0x0540, 0x0541, 0x0542, 0x0543, 0x0544, 0x0545, 0x0546,
            0x0547, 0x0548, 0x0549, 0x054A, 0x054B, 0x054C, 0x054D, 0x054E, 0x054F, 0x0550, 0x0551, 0x0552, 0x0553, 0x0554, 0x0555, 0x0556,
            0x10A0, 0x10A1, 0x10A2, 0x10A3, 0x10A4, 0x10A5, 0x10A6, 0x10A7, 0x10A8, 0x10A9, 0x10AA, 0x10AB, 0x10AC, 0x10AD, 0x10AE, 0x10AF,
            0x10B0, 0x10B1, 0x10B2, 0x10B3, 0x10B4, 0x10B5, 0x10B6, 0x10B7, 0x10B8, 0x10B9, 0x10BA, 0x10BB, 0x10BC, 0x10BD, 0x10BE, 0x10BF,
            0x10C0, 0x10C1, 0x10C2, 0x10C3, 0x10C4, 0x10C5, 0x24B6, 0x24B7, 0x24B8, 0x24B9, 0x24BA, 0x24BB, 0x24BC, 0x24BD, 0x24BE, 0x24BF,
            0x24C0, 0x24C1, 0x24C2, 0x24C3, 0x24C4, 0x24C5, 0x24C6, 0x24C7, 0x24C8, 0x24C9, 0x24CA, 0x24CB, 0x24CC, 0x24CD, 0x24CE, 0x24CF,
            0xFF21, 0xFF22, 0xFF23, 0xFF24, 0xFF25, 0xFF26, 0xFF27, 0xFF28, 0xFF29, 0xFF2A, 0xFF2B, 0xFF2C, 0xFF2D, 0xFF2E, 0xFF2F, 0xFF30,
            0xFF31, 0xFF32, 0xFF33, 0xFF34, 0xFF35, 0xFF36, 0xFF37, 0xFF38, 0xFF39, 0xFF3A, 0,
        };
        static_assert(sizeof(s_caseLower) == sizeof(s_caseUpper), "the case lists are parallel");
        static_assert(sizeof(s_caseLower) / sizeof(char16_t) == 667, "666 case pairs and the terminator");

        // Upper-case form of each unit from U+0100 to U+017E; U+0131 (dotless i) maps to U+0130.
        constexpr char16_t s_latinExtAUpper[] = {
            0x0100, 0x0100, 0x0102, 0x0102, 0x0104, 0x0104, 0x0106, 0x0106, 0x0108, 0x0108, 0x010A, 0x010A, 0x010C, 0x010C, 0x010E, 0x010E,
            0x0110, 0x0110, 0x0112, 0x0112, 0x0114, 0x0114, 0x0116, 0x0116, 0x0118, 0x0118, 0x011A, 0x011A, 0x011C, 0x011C, 0x011E, 0x011E,
            0x0120, 0x0120, 0x0122, 0x0122, 0x0124, 0x0124, 0x0126, 0x0126, 0x0128, 0x0128, 0x012A, 0x012A, 0x012C, 0x012C, 0x012E, 0x012E,
            0x0130, 0x0130, 0x0132, 0x0132, 0x0134, 0x0134, 0x0136, 0x0136, 0x0138, 0x0139, 0x0139, 0x013B, 0x013B, 0x013D, 0x013D, 0x013F,
            0x013F, 0x0141, 0x0141, 0x0143, 0x0143, 0x0145, 0x0145, 0x0147, 0x0147, 0x0149, 0x014A, 0x014A, 0x014C, 0x014C, 0x014E, 0x014E,
            0x0150, 0x0150, 0x0152, 0x0152, 0x0154, 0x0154, 0x0156, 0x0156, 0x0158, 0x0158, 0x015A, 0x015A, 0x015C, 0x015C, 0x015E, 0x015E,
            0x0160, 0x0160, 0x0162, 0x0162, 0x0164, 0x0164, 0x0166, 0x0166, 0x0168, 0x0168, 0x016A, 0x016A, 0x016C, 0x016C, 0x016E, 0x016E,
            0x0170, 0x0170, 0x0172, 0x0172, 0x0174, 0x0174, 0x0176, 0x0176, 0x0178, 0x0179, 0x0179, 0x017B, 0x017B, 0x017D, 0x017D,
        };
        static_assert(sizeof(s_latinExtAUpper) / sizeof(char16_t) == 127, "one entry per unit from 256 to 382");

        // Characters that may not start a line (closing marks, small kana, prolonged sound mark).
        constexpr char16_t s_noLineStart[] = {
            u'!',   u')',   u',',   u'.',   u':',   u';',   u'=',   u'>',   u'?',   u'\\',  u']',   u'}',   0x2010, 0x2015,
            0x2019, 0x201D, 0x2025, 0x2026, 0x2033, 0x2225, 0x2500, 0x3000, 0x3001, 0x3002, 0x3003, 0x3005, 0x3009, 0x300B,
            0x300D, 0x300F, 0x3011, 0x3015, 0x301C, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087,
            0x308E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB,
            0x30FC, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF0F, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF3F, 0xFF5D, 0,
        };
        static_assert(sizeof(s_noLineStart) / sizeof(char16_t) == 69, "68 units and the terminator");

        // ASCII punctuation that ends a localised key and counts as punctuation.
        constexpr char s_asciiPunctuation[] = "!%'()+,./:;=?[]{|}\"";

        constexpr uint32_t NOT_FOUND = ccStringUtil::NOT_FOUND;

        // Control characters and the space; bytes 128-255 belong to accented letters and UTF-8
        // sequences and are never blanks.
        inline bool isBlank(char character)
        {
            auto byte = static_cast<unsigned char>(character);
            return byte >= 1 && byte <= 32;
        }

        inline bool isDecimal(char character) { return character >= '0' && character <= '9'; }

        template <typename Char>
        inline Char asciiLower(Char character)
        {
            return character >= 'A' && character <= 'Z' ? static_cast<Char>(character + 32) : character;
        }

        template <typename Char>
        inline Char asciiUpper(Char character)
        {
            return character >= 'a' && character <= 'z' ? static_cast<Char>(character - 32) : character;
        }

        template <typename Char>
        inline bool isNullOrEmpty(const Char* text)
        {
            return text == nullptr || text[0] == 0;
        }

        template <typename Char>
        uint32_t lengthOf(const Char* text)
        {
            if (text == nullptr)
                return 0;
            const Char* end = text;
            while (*end != 0)
                ++end;
            return static_cast<uint32_t>(end - text);
        }

        inline uint32_t lengthOf(const char* text) { return text == nullptr ? 0 : static_cast<uint32_t>(std::strlen(text)); }

        template <typename Char>
        inline int32_t sign(Char a, Char b)
        {
            return a < b ? -1 : (a > b ? 1 : 0);
        }

        // First occurrence of a non-empty search text, or null.
        template <typename Char>
        const Char* findText(const Char* text, const Char* search)
        {
            for (; *text != 0; ++text)
            {
                if (*text != *search)
                    continue;
                uint32_t i = 1;
                while (search[i] != 0 && text[i] == search[i])
                    ++i;
                if (search[i] == 0)
                    return text;
            }
            return nullptr;
        }

        inline const char* findText(const char* text, const char* search) { return std::strstr(text, search); }

        template <typename Char>
        const Char* findUnit(const Char* text, Char unit)
        {
            for (; *text != 0; ++text)
            {
                if (*text == unit)
                    return text;
            }
            return nullptr;
        }

        template <typename Char>
        inline bool inSet(const Char* set, Char unit)
        {
            return findUnit(set, unit) != nullptr;
        }

        template <typename Char>
        uint32_t indexOfUnit(const Char* text, Char unit)
        {
            if (isNullOrEmpty(text) || unit == 0)
                return NOT_FOUND;
            const Char* hit = findUnit(text, unit);
            return hit == nullptr ? NOT_FOUND : static_cast<uint32_t>(hit - text);
        }

        template <typename Char>
        uint32_t indexOfText(const Char* text, const Char* search)
        {
            if (isNullOrEmpty(text) || isNullOrEmpty(search))
                return NOT_FOUND;
            const Char* hit = findText(text, search);
            return hit == nullptr ? NOT_FOUND : static_cast<uint32_t>(hit - text);
        }

        template <typename Char>
        uint32_t indexOfAnyUnit(const Char* text, const Char* set)
        {
            if (isNullOrEmpty(text) || isNullOrEmpty(set))
                return NOT_FOUND;
            for (const Char* p = text; *p != 0; ++p)
            {
                if (inSet(set, *p))
                    return static_cast<uint32_t>(p - text);
            }
            return NOT_FOUND;
        }

        template <typename Char>
        uint32_t lastIndexOfUnit(const Char* text, Char unit)
        {
            if (isNullOrEmpty(text) || unit == 0)
                return NOT_FOUND;
            uint32_t found = NOT_FOUND;
            for (const Char* p = text; *p != 0; ++p)
            {
                if (*p == unit)
                    found = static_cast<uint32_t>(p - text);
            }
            return found;
        }

        template <typename Char>
        uint32_t lastIndexOfText(const Char* text, const Char* search)
        {
            if (isNullOrEmpty(text) || isNullOrEmpty(search))
                return NOT_FOUND;
            uint32_t found = NOT_FOUND;
            for (const Char* hit = findText(text, search); hit != nullptr; hit = findText(hit + 1, search))
                found = static_cast<uint32_t>(hit - text);
            return found;
        }

        template <typename Char>
        uint32_t lastIndexOfAnyUnit(const Char* text, const Char* set)
        {
            if (isNullOrEmpty(text) || isNullOrEmpty(set))
                return NOT_FOUND;
            for (uint32_t i = lengthOf(text); i > 0; --i)
            {
                if (inSet(set, text[i - 1]))
                    return i - 1;
            }
            return NOT_FOUND;
        }

        template <typename Char>
        uint32_t countText(const Char* text, const Char* search)
        {
            if (text == nullptr || isNullOrEmpty(search))
                return 0;
            uint32_t searchLength = lengthOf(search);
            uint32_t count = 0;
            for (const Char* hit = findText(text, search); hit != nullptr; hit = findText(hit + searchLength, search))
                ++count;
            return count;
        }

        template <typename Char>
        bool startsWith(const Char* text, const Char* prefix)
        {
            if (prefix == nullptr)
                return true;
            if (text == nullptr)
                return false;
            for (; *prefix != 0; ++prefix, ++text)
            {
                if (*text != *prefix)
                    return false;
            }
            return true;
        }

        template <typename Char>
        bool endsWith(const Char* text, uint32_t textLength, const Char* suffix, uint32_t suffixLength)
        {
            if (suffixLength > textLength)
                return false;
            return suffixLength == 0 || std::memcmp(text + (textLength - suffixLength), suffix, suffixLength * sizeof(Char)) == 0;
        }

        template <typename Char>
        uint32_t findEnclosedIn(const Char* text, uint32_t start, uint32_t& begin, uint32_t& end, const Char* opening, const Char* closing)
        {
            uint32_t length = lengthOf(text);
            const Char* open = nullptr;
            if (text != nullptr && !isNullOrEmpty(opening) && start <= length)
                open = findText(text + start, opening);
            if (open == nullptr)
            {
                begin = 0;
                end = NOT_FOUND;
                return NOT_FOUND;
            }
            begin = static_cast<uint32_t>(open - text) + lengthOf(opening);
            if (isNullOrEmpty(closing))
                closing = opening;
            const Char* close = findText(text + begin, closing);
            if (close == nullptr)
            {
                end = length;
                return NOT_FOUND;
            }
            end = static_cast<uint32_t>(close - text) - 1;
            return end + lengthOf(closing);
        }

        template <typename Char>
        uint32_t removeUnitInPlace(Char* text, Char unit)
        {
            if (text == nullptr)
                return 0;
            Char* write = text;
            uint32_t count = 0;
            for (const Char* read = text; *read != 0; ++read)
            {
                if (*read == unit)
                    ++count;
                else
                    *write++ = *read;
            }
            *write = 0;
            return count;
        }

        template <typename Char>
        void replaceUnitInPlace(Char* text, uint32_t length, Char from, Char to)
        {
            if (text == nullptr)
                return;
            for (uint32_t i = 0; i < length; ++i)
            {
                if (text[i] == from)
                    text[i] = to;
            }
        }

        // Removes every occurrence of a non-empty search text from the first length characters,
        // searching again around each junction that a removal creates; returns the count and the
        // new length.
        template <typename Char>
        uint32_t removeAllInPlace(Char* text, uint32_t& length, const Char* search, uint32_t searchLength)
        {
            uint32_t count = 0;
            uint32_t from = 0;
            while (from + searchLength <= length)
            {
                uint32_t position = from;
                while (position + searchLength <= length && std::memcmp(text + position, search, searchLength * sizeof(Char)) != 0)
                    ++position;
                if (position + searchLength > length)
                    break;
                std::memmove(text + position, text + position + searchLength, (length - position - searchLength) * sizeof(Char));
                length -= searchLength;
                text[length] = 0;
                ++count;
                // Nothing before the removed occurrence matched; a new one can only straddle the junction.
                from = position >= searchLength - 1 ? position - (searchLength - 1) : 0;
            }
            return count;
        }

        // Replaces count non-overlapping occurrences, left to right, within a buffer that holds the
        // result (newLength + 1 units). A growing text is first moved to the end of the buffer and
        // rebuilt from the front: the write position never overtakes the characters still to be read.
        template <typename Char>
        void replaceAllInPlace(Char* buffer, uint32_t length, uint32_t newLength, const Char* search, uint32_t searchLength,
                               const Char* replacement, uint32_t replacementLength)
        {
            uint32_t read = 0;
            uint32_t readEnd = length;
            if (newLength > length)
            {
                read = newLength - length;
                readEnd = newLength;
                std::memmove(buffer + read, buffer, length * sizeof(Char));
            }
            uint32_t write = 0;
            while (read < readEnd)
            {
                if (read + searchLength <= readEnd && std::memcmp(buffer + read, search, searchLength * sizeof(Char)) == 0)
                {
                    std::memmove(buffer + write, replacement, replacementLength * sizeof(Char));
                    write += replacementLength;
                    read += searchLength;
                }
                else
                {
                    buffer[write++] = buffer[read++];
                }
            }
            buffer[newLength] = 0;
        }

        // Number of non-overlapping occurrences within the first length characters.
        template <typename Char>
        uint32_t countInRange(const Char* text, uint32_t length, const Char* search, uint32_t searchLength)
        {
            uint32_t count = 0;
            uint32_t position = 0;
            while (position + searchLength <= length)
            {
                if (std::memcmp(text + position, search, searchLength * sizeof(Char)) == 0)
                {
                    ++count;
                    position += searchLength;
                }
                else
                {
                    ++position;
                }
            }
            return count;
        }

        template <typename Char>
        bool pointsInto(const Char* pointer, const Char* storage, uint32_t units)
        {
            if (pointer == nullptr || storage == nullptr)
                return false;
            auto address = reinterpret_cast<uintptr_t>(pointer);
            auto begin = reinterpret_cast<uintptr_t>(storage);
            return address >= begin && address < begin + uint64_t(units) * sizeof(Char);
        }

        // A text that may lie in the string being edited, copied aside first when it does.
        template <uint32_t N>
        struct ccDetachedText
        {
            ccDetachedText(const char* text, const ccString& owner)
            {
                if (pointsInto(text, owner.getBuffer(), owner.getCapacity()))
                {
                    copy.copy(text, static_cast<uint32_t>(std::strlen(text)));
                    text = copy.c_str() != nullptr ? copy.c_str() : "";
                }
                value = text;
            }
            ccBufferedString<N> copy;
            const char* value;
        };

        // Makes room for newLength units in a 16-bit string; false when the storage could not grow.
        bool reserveUnits(ccUniString& text, uint32_t newLength)
        {
            if (text.getCapacity() >= newLength + 1)
                return true;
            text.reserve(newLength + 1);
            return text.getCapacity() >= newLength + 1;
        }

        // Replaces removeCount units at the position by insertCount units of another text.
        void spliceUnits(ccUniString& text, uint32_t position, uint32_t removeCount, const char16_t* insert, uint32_t insertCount)
        {
            uint32_t length = text.len();
            uint32_t newLength = length - removeCount + insertCount;
            if (text.c_str() == nullptr && newLength == 0)
                return;
            if (!reserveUnits(text, newLength))
                return;
            char16_t* buffer = text.getBuffer();
            std::memmove(buffer + position + insertCount, buffer + position + removeCount,
                         (length - position - removeCount) * sizeof(char16_t));
            if (insertCount != 0)
                std::memcpy(buffer + position, insert, insertCount * sizeof(char16_t));
            text.forceLen(newLength);
        }

        // Stores count characters (a null string for none, as ccString does for an empty text).
        void assignRange(ccString& out, const char* begin, uint32_t count)
        {
            if (count == 0)
                out.clear();
            else
                out.copy(begin, count);
        }

        void assignRange(ccUniString& out, const char16_t* begin, uint32_t count) { out.assign(begin, count); }

        inline bool endsHashKey(char16_t unit)
        {
            if (unit == 0 || unit >= 256 || unit == u'#' || unit == u'@' || unit == 0x00BB)
                return true;
            if (std::iswspace(static_cast<wint_t>(unit)) != 0)
                return true;
            return inSet(s_asciiPunctuation, static_cast<char>(unit));
        }

        template <typename Char>
        const Char* readLineInto(const Char* text, Char extraDelimiter, void (*assign)(void*, const Char*, uint32_t), void* out)
        {
            if (isNullOrEmpty(text))
            {
                assign(out, text, 0);
                return nullptr;
            }
            const Char* end = text;
            while (*end != 0 && *end != '\n' && *end != extraDelimiter)
                ++end;
            assign(out, text, static_cast<uint32_t>(end - text));
            return *end != 0 ? end + 1 : end;
        }

        void assignNarrow(void* out, const char* begin, uint32_t count) { assignRange(*static_cast<ccString*>(out), begin, count); }
        void assignWide(void* out, const char16_t* begin, uint32_t count) { assignRange(*static_cast<ccUniString*>(out), begin, count); }

        template <typename Char>
        const Char* nextTokenIn(const Char* text, Char delimiter, const Char*& tokenBegin, const Char*& tokenEnd)
        {
            tokenBegin = text;
            tokenEnd = text;
            if (text == nullptr)
                return nullptr;
            const Char* end = text;
            while (*end != 0 && *end != delimiter)
                ++end;
            tokenEnd = end;
            return *end != 0 ? end + 1 : end;
        }

        // Compares the rest of two texts byte by byte, bytes as signed values and the end of a text
        // before everything, which is the order the natural comparison uses for single characters.
        int32_t naturalByteOrder(const char* a, const char* b)
        {
            for (;; ++a, ++b)
            {
                if (*a == *b)
                {
                    if (*a == 0)
                        return 0;
                    continue;
                }
                if (*a == 0)
                    return -1;
                if (*b == 0)
                    return 1;
                return sign(static_cast<signed char>(*a), static_cast<signed char>(*b));
            }
        }
    }

    // ---- Equality and order ----

    bool ccStringUtil::isEqual(const char* a, const char* b)
    {
        if (a == b)
            return true;
        bool aEmpty = isNullOrEmpty(a);
        bool bEmpty = isNullOrEmpty(b);
        if (aEmpty || bEmpty)
            return aEmpty && bEmpty;
        return std::strcmp(a, b) == 0;
    }

    bool ccStringUtil::isEqual(const char16_t* a, const char16_t* b) { return compare(a, b) == 0; }

    bool ccStringUtil::isEqualI(const char* a, const char* b) { return compareI(a, b) == 0; }

    bool ccStringUtil::isEqualN(const char* a, const char* b, uint32_t n)
    {
        if (a == b)
            return true;
        if (a == nullptr || b == nullptr)
            return false;
        return std::strncmp(a, b, n) == 0;
    }

    int32_t ccStringUtil::compare(const char* a, const char* b)
    {
        if (a == b)
            return 0;
        bool aEmpty = isNullOrEmpty(a);
        bool bEmpty = isNullOrEmpty(b);
        if (aEmpty || bEmpty)
            return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);
        int result = std::strcmp(a, b);
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }

    int32_t ccStringUtil::compare(const char16_t* a, const char16_t* b)
    {
        if (a == b)
            return 0;
        bool aEmpty = isNullOrEmpty(a);
        bool bEmpty = isNullOrEmpty(b);
        if (aEmpty || bEmpty)
            return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);
        for (;; ++a, ++b)
        {
            if (*a != *b)
                return sign(*a, *b);
            if (*a == 0)
                return 0;
        }
    }

    int32_t ccStringUtil::compareI(const char* a, const char* b)
    {
        if (a == b)
            return 0;
        bool aEmpty = isNullOrEmpty(a);
        bool bEmpty = isNullOrEmpty(b);
        if (aEmpty || bEmpty)
            return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);
        for (;; ++a, ++b)
        {
            auto x = static_cast<unsigned char>(asciiLower(*a));
            auto y = static_cast<unsigned char>(asciiLower(*b));
            if (x != y)
                return sign(x, y);
            if (x == 0)
                return 0;
        }
    }

    int32_t ccStringUtil::lowerComparePrefix(const char* a, const char* b)
    {
        if (a == nullptr || b == nullptr)
            return 0;
        for (; *a != 0 && *b != 0; ++a, ++b)
        {
            auto x = static_cast<signed char>(asciiLower(*a));
            auto y = static_cast<signed char>(asciiLower(*b));
            if (x != y)
                return sign(x, y);
        }
        return 0;
    }

    int32_t ccStringUtil::compareNatural(const char* a, const char* b)
    {
        if (a == b)
            return 0;
        bool aEmpty = isNullOrEmpty(a);
        bool bEmpty = isNullOrEmpty(b);
        if (aEmpty || bEmpty)
            return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);

        // One index walks both texts. Single characters compare as signed bytes with the end of a
        // text first, so the order is total and a text that is a prefix of the other comes first.
        uint32_t i = 0;
        for (;;)
        {
            if (a[i] == 0 || b[i] == 0)
                return a[i] == b[i] ? 0 : (a[i] == 0 ? -1 : 1);
            bool aDigit = isDecimal(a[i]);
            bool bDigit = isDecimal(b[i]);
            if (aDigit != bDigit)
                return naturalByteOrder(a + i, b + i);
            if (!aDigit)
            {
                if (a[i] != b[i])
                    return sign(static_cast<signed char>(a[i]), static_cast<signed char>(b[i]));
                ++i;
                continue;
            }

            // Two digit runs compare by value: leading zeros aside, the longer run is the larger
            // number, and runs of equal length compare digit by digit (no overflow for long runs).
            uint32_t aRun = 0;
            while (isDecimal(a[i + aRun]))
                ++aRun;
            uint32_t bRun = 0;
            while (isDecimal(b[i + bRun]))
                ++bRun;
            uint32_t aZeros = 0;
            while (aZeros + 1 < aRun && a[i + aZeros] == '0')
                ++aZeros;
            uint32_t bZeros = 0;
            while (bZeros + 1 < bRun && b[i + bZeros] == '0')
                ++bZeros;
            uint32_t aDigits = aRun - aZeros;
            uint32_t bDigits = bRun - bZeros;
            if (aDigits != bDigits)
                return aDigits < bDigits ? -1 : 1;
            int order = std::memcmp(a + i + aZeros, b + i + bZeros, aDigits);
            if (order != 0)
                return order < 0 ? -1 : 1;
            if (aRun != bRun)
                return naturalByteOrder(a + i, b + i);
            i += aRun;
        }
    }

    // ---- Case ----

    char ccStringUtil::toLower(char character) { return asciiLower(character); }
    char ccStringUtil::toUpper(char character) { return asciiUpper(character); }
    char16_t ccStringUtil::toLower(char16_t unit) { return asciiLower(unit); }
    char16_t ccStringUtil::toUpper(char16_t unit) { return asciiUpper(unit); }

    void ccStringUtil::toLower(char* text)
    {
        for (; text != nullptr && *text != 0; ++text)
            *text = asciiLower(*text);
    }

    void ccStringUtil::toUpper(char* text)
    {
        for (; text != nullptr && *text != 0; ++text)
            *text = asciiUpper(*text);
    }

    void ccStringUtil::toLower(char16_t* text)
    {
        for (; text != nullptr && *text != 0; ++text)
            *text = asciiLower(*text);
    }

    void ccStringUtil::toUpper(char16_t* text)
    {
        for (; text != nullptr && *text != 0; ++text)
            *text = asciiUpper(*text);
    }

    void ccStringUtil::toLower(ccString& text)
    {
        if (text.c_str() != nullptr)
            toLower(text.getBuffer());
    }

    void ccStringUtil::toUpper(ccString& text)
    {
        if (text.c_str() != nullptr)
            toUpper(text.getBuffer());
    }

    void ccStringUtil::toLower(ccUniString& text) { toLower(text.getBuffer()); }
    void ccStringUtil::toUpper(ccUniString& text) { toUpper(text.getBuffer()); }

    bool ccStringUtil::isLowerCase(const char* text)
    {
        for (; text != nullptr && *text != 0; ++text)
        {
            if (*text >= 'A' && *text <= 'Z')
                return false;
        }
        return true;
    }

    bool ccStringUtil::isUpperCase(const char* text)
    {
        for (; text != nullptr && *text != 0; ++text)
        {
            if (*text >= 'a' && *text <= 'z')
                return false;
        }
        return true;
    }

    char16_t ccStringUtil::toUpperLatin(char16_t unit)
    {
        if (unit >= u'a' && unit <= u'z')
            return static_cast<char16_t>(unit - 32);
        // Latin-1 small letters, except the division sign.
        if (unit >= 224 && unit <= 253 && unit != 247)
            return static_cast<char16_t>(unit - 32);
        if (unit >= 256 && unit <= 382)
            return s_latinExtAUpper[unit - 256];
        return unit;
    }

    char16_t ccStringUtil::toUpperExtended(char16_t unit)
    {
        if (unit >= 383)
            return toUpperTable(unit);
        return toUpperLatin(unit);
    }

    void ccStringUtil::toUpperExtended(char16_t* text)
    {
        for (; text != nullptr && *text != 0; ++text)
            *text = toUpperExtended(*text);
    }

    char16_t ccStringUtil::toLowerExtended(char16_t unit)
    {
        if (unit >= u'A' && unit <= u'Z')
            return static_cast<char16_t>(unit + 32);
        // Latin-1 capitals, except the multiplication sign.
        if (unit >= 192 && unit <= 221 && unit != 215)
            return static_cast<char16_t>(unit + 32);
        return unit;
    }

    void ccStringUtil::toLowerExtended(char16_t* text, uint32_t start)
    {
        if (text == nullptr)
            return;
        for (uint32_t i = 0; i < start; ++i)
        {
            if (text[i] == 0)
                return;
        }
        for (text += start; *text != 0; ++text)
            *text = toLowerExtended(*text);
    }

    char16_t ccStringUtil::toUpperTable(char16_t unit)
    {
        for (uint32_t i = 0; s_caseLower[i] != 0; ++i)
        {
            if (s_caseLower[i] == unit)
                return s_caseUpper[i];
        }
        return unit;
    }

    char16_t ccStringUtil::toLowerTable(char16_t unit)
    {
        for (uint32_t i = 0; s_caseUpper[i] != 0; ++i)
        {
            if (s_caseUpper[i] == unit)
                return s_caseLower[i];
        }
        return unit;
    }

    char16_t ccStringUtil::shiftRange(char16_t unit, char16_t low, char16_t high, char16_t base)
    {
        if (unit >= low && unit <= high)
            return static_cast<char16_t>(unit - low + base);
        return unit;
    }

    // ---- Searching ----

    uint32_t ccStringUtil::indexOf(const char* text, char character) { return indexOfUnit(text, character); }
    uint32_t ccStringUtil::indexOf(const char* text, const char* search) { return indexOfText(text, search); }
    uint32_t ccStringUtil::indexOf(const char16_t* text, char16_t unit) { return indexOfUnit(text, unit); }
    uint32_t ccStringUtil::indexOf(const char16_t* text, const char16_t* search) { return indexOfText(text, search); }
    uint32_t ccStringUtil::indexOfAny(const char* text, const char* characters) { return indexOfAnyUnit(text, characters); }
    uint32_t ccStringUtil::indexOfAny(const char16_t* text, const char16_t* units) { return indexOfAnyUnit(text, units); }
    uint32_t ccStringUtil::lastIndexOf(const char* text, char character) { return lastIndexOfUnit(text, character); }
    uint32_t ccStringUtil::lastIndexOf(const char* text, const char* search) { return lastIndexOfText(text, search); }
    uint32_t ccStringUtil::lastIndexOf(const char16_t* text, char16_t unit) { return lastIndexOfUnit(text, unit); }
    uint32_t ccStringUtil::lastIndexOf(const char16_t* text, const char16_t* search) { return lastIndexOfText(text, search); }
    uint32_t ccStringUtil::lastIndexOfAny(const char* text, const char* characters) { return lastIndexOfAnyUnit(text, characters); }
    uint32_t ccStringUtil::lastIndexOfAny(const char16_t* text, const char16_t* units) { return lastIndexOfAnyUnit(text, units); }

    bool ccStringUtil::contains(const char* text, const char* search)
    {
        return text != nullptr && search != nullptr && findText(text, search) != nullptr;
    }

    bool ccStringUtil::contains(const char16_t* text, const char16_t* search)
    {
        if (text == nullptr || search == nullptr)
            return false;
        return search[0] == 0 || findText(text, search) != nullptr;
    }

    uint32_t ccStringUtil::countOccurrences(const char* text, const char* search) { return countText(text, search); }
    uint32_t ccStringUtil::countOccurrences(const char16_t* text, const char16_t* search) { return countText(text, search); }

    bool ccStringUtil::startWith(const char* text, const char* prefix) { return startsWith(text, prefix); }
    bool ccStringUtil::startWith(const ccString& text, const char* prefix) { return startsWith(text.c_str(), prefix); }
    bool ccStringUtil::startWith(const char16_t* text, const char16_t* prefix) { return startsWith(text, prefix); }
    bool ccStringUtil::startWith(const ccUniString& text, const char16_t* prefix) { return startsWith(text.c_str(), prefix); }

    bool ccStringUtil::endWith(const ccString& text, const ccString& suffix)
    {
        return endsWith(text.c_str(), text.len(), suffix.c_str(), suffix.len());
    }

    bool ccStringUtil::endWith(const ccString& text, const char* suffix)
    {
        return endsWith(text.c_str(), text.len(), suffix, lengthOf(suffix));
    }

    bool ccStringUtil::endWith(const char* text, const char* suffix) { return endsWith(text, lengthOf(text), suffix, lengthOf(suffix)); }

    bool ccStringUtil::endWith(const ccUniString& text, const ccUniString& suffix)
    {
        return endsWith(text.c_str(), text.len(), suffix.c_str(), suffix.len());
    }

    bool ccStringUtil::endWith(const ccUniString& text, const char16_t* suffix)
    {
        return endsWith(text.c_str(), text.len(), suffix, lengthOf(suffix));
    }

    bool ccStringUtil::endWith(const char16_t* text, const char16_t* suffix)
    {
        return endsWith(text, lengthOf(text), suffix, lengthOf(suffix));
    }

    uint32_t ccStringUtil::findEnclosed(const char* text, uint32_t start, uint32_t& begin, uint32_t& end, const char* opening,
                                        const char* closing)
    {
        return findEnclosedIn(text, start, begin, end, opening, closing);
    }

    uint32_t ccStringUtil::findEnclosed(const char16_t* text, uint32_t start, uint32_t& begin, uint32_t& end, const char16_t* opening,
                                        const char16_t* closing)
    {
        return findEnclosedIn(text, start, begin, end, opening, closing);
    }

    // ---- Editing ----

    void ccStringUtil::trim(ccString& text)
    {
        uint32_t length = text.len();
        if (length == 0)
            return;
        char* buffer = text.getBuffer();
        // The end first, never past the first character; then the start.
        uint32_t end = length;
        while (end > 1 && isBlank(buffer[end - 1]))
            --end;
        uint32_t begin = 0;
        while (begin < end && isBlank(buffer[begin]))
            ++begin;
        if (begin == 0 && end == length)
            return;
        std::memmove(buffer, buffer + begin, end - begin);
        text.forceLen(end - begin);
    }

    void ccStringUtil::trimBounds(const char*& begin, const char*& end)
    {
        if (begin == nullptr || end == nullptr)
            return;
        while (begin < end && isBlank(*begin))
            ++begin;
        while (end > begin && isBlank(end[-1]))
            --end;
    }

    void ccStringUtil::truncate(ccString& text, uint32_t n)
    {
        if (n < text.len())
            text.forceLen(n);
    }

    void ccStringUtil::truncate(ccUniString& text, uint32_t n)
    {
        if (n < text.len())
            text.forceLen(n);
    }

    bool ccStringUtil::truncateAtLast(ccString& text, const char* search)
    {
        uint32_t position = lastIndexOf(text.c_str(), search);
        if (position == NOT_FOUND)
            return false;
        text.forceLen(position);
        return true;
    }

    bool ccStringUtil::removeEndIncludingDelimiter(ccString& text, char delimiter)
    {
        uint32_t position = indexOf(text.c_str(), delimiter);
        if (position == NOT_FOUND)
            return false;
        text.forceLen(position + 1);
        return true;
    }

    bool ccStringUtil::removeEndIncludingDelimiter(ccString& text, const char* delimiter)
    {
        uint32_t position = indexOf(text.c_str(), delimiter);
        if (position == NOT_FOUND)
            return false;
        text.forceLen(position + lengthOf(delimiter));
        return true;
    }

    bool ccStringUtil::removeEndFromDelimiter(ccString& text, char delimiter)
    {
        uint32_t position = indexOf(text.c_str(), delimiter);
        if (position == NOT_FOUND)
            return false;
        text.forceLen(position);
        return true;
    }

    bool ccStringUtil::removeEndFromDelimiter(ccString& text, const char* delimiter)
    {
        uint32_t position = indexOf(text.c_str(), delimiter);
        if (position == NOT_FOUND)
            return false;
        text.forceLen(position);
        return true;
    }

    bool ccStringUtil::removeStartIncludingDelimiter(ccString& text, char delimiter)
    {
        uint32_t position = indexOf(text.c_str(), delimiter);
        if (position == NOT_FOUND)
            return false;
        text.remove(0, position + 1);
        return true;
    }

    bool ccStringUtil::removeSuffix(char* text, const char* suffix)
    {
        uint32_t textLength = lengthOf(text);
        uint32_t suffixLength = lengthOf(suffix);
        if (suffixLength == 0 || !endsWith<char>(text, textLength, suffix, suffixLength))
            return false;
        text[textLength - suffixLength] = 0;
        return true;
    }

    void ccStringUtil::removeTrailingDigits(ccString& text)
    {
        uint32_t length = text.len();
        const char* buffer = text.c_str();
        uint32_t end = length;
        while (end > 0 && isDecimal(buffer[end - 1]))
            --end;
        if (end != length)
            text.forceLen(end);
    }

    uint32_t ccStringUtil::removeAllOf(ccString& text, char character)
    {
        if (text.isEmpty() || character == 0)
            return 0;
        char* buffer = text.getBuffer();
        uint32_t count = removeUnitInPlace(buffer, character);
        if (count != 0)
            text.forceLen(text.len() - count);
        return count;
    }

    uint32_t ccStringUtil::removeAllOf(char* text, char character)
    {
        if (character == 0)
            return 0;
        return removeUnitInPlace(text, character);
    }

    uint32_t ccStringUtil::removeAllOf(char16_t* text, char16_t unit)
    {
        if (unit == 0)
            return 0;
        return removeUnitInPlace(text, unit);
    }

    uint32_t ccStringUtil::removeAll(ccString& text, const char* search)
    {
        uint32_t searchLength = lengthOf(search);
        uint32_t length = text.len();
        if (searchLength == 0 || length < searchLength)
            return 0;
        ccDetachedText<64> detached(search, text);
        uint32_t count = removeAllInPlace(text.getBuffer(), length, detached.value, searchLength);
        if (count != 0)
            text.forceLen(length);
        return count;
    }

    uint32_t ccStringUtil::removeAll(ccUniString& text, const char16_t* search)
    {
        uint32_t searchLength = lengthOf(search);
        uint32_t length = text.len();
        if (searchLength == 0 || length < searchLength)
            return 0;
        // A search text taken from the string itself would change under the removals.
        ccUniString copy;
        if (pointsInto(search, text.c_str(), text.getCapacity()))
        {
            copy.assign(search, searchLength);
            if (copy.c_str() == nullptr)
                return 0;
            search = copy.c_str();
        }
        uint32_t count = removeAllInPlace(text.getBuffer(), length, search, searchLength);
        if (count != 0)
            text.forceLen(length);
        return count;
    }

    void ccStringUtil::replace(ccString& text, char from, char to) { replaceUnitInPlace(text.getBuffer(), text.len(), from, to); }
    void ccStringUtil::replace(char* text, char from, char to) { replaceUnitInPlace(text, lengthOf(text), from, to); }
    void ccStringUtil::replace(char16_t* text, char16_t from, char16_t to) { replaceUnitInPlace(text, lengthOf(text), from, to); }
    void ccStringUtil::replace(ccUniString& text, char16_t from, char16_t to)
    {
        replaceUnitInPlace(text.getBuffer(), text.len(), from, to);
    }

    void ccStringUtil::replaceAll(ccString& text, const char* search, const char* replacement)
    {
        uint32_t searchLength = lengthOf(search);
        uint32_t length = text.len();
        if (searchLength == 0 || length < searchLength)
            return;
        ccDetachedText<64> from(search, text);
        ccDetachedText<64> to(replacement != nullptr ? replacement : "", text);
        uint32_t count = countInRange(text.c_str(), length, from.value, searchLength);
        if (count == 0)
            return;
        uint32_t replacementLength = lengthOf(to.value);
        uint64_t grown = uint64_t(length) + uint64_t(count) * replacementLength - uint64_t(count) * searchLength;
        if (grown >= 0xFFFFFFFFu)
            return;
        auto newLength = static_cast<uint32_t>(grown);
        // One exact growth for a longer result; a shorter one is rebuilt in place.
        if (newLength > length)
        {
            text.reserve(newLength);
            if (text.getCapacity() < newLength + 1)
                return;
        }
        replaceAllInPlace(text.getBuffer(), length, newLength, from.value, searchLength, to.value, replacementLength);
        text.forceLen(newLength);
    }

    void ccStringUtil::replaceAll(ccUniString& text, const char16_t* search, const char16_t* replacement)
    {
        uint32_t searchLength = lengthOf(search);
        uint32_t length = text.len();
        if (searchLength == 0 || length < searchLength)
            return;
        if (replacement == nullptr)
            replacement = u"";
        // Texts taken from the string itself are copied first: the storage changes under them.
        ccUniString searchCopy;
        ccUniString replacementCopy;
        if (pointsInto(search, text.c_str(), text.getCapacity()))
        {
            searchCopy.assign(search, searchLength);
            if (searchCopy.c_str() == nullptr)
                return;
            search = searchCopy.c_str();
        }
        if (pointsInto(replacement, text.c_str(), text.getCapacity()))
        {
            replacementCopy.assign(replacement, lengthOf(replacement));
            replacement = replacementCopy.c_str() != nullptr ? replacementCopy.c_str() : u"";
        }
        uint32_t count = countInRange(text.c_str(), length, search, searchLength);
        if (count == 0)
            return;
        uint32_t replacementLength = lengthOf(replacement);
        uint64_t grown = uint64_t(length) + uint64_t(count) * replacementLength - uint64_t(count) * searchLength;
        if (grown >= 0xFFFFFFFFu)
            return;
        auto newLength = static_cast<uint32_t>(grown);
        if (!reserveUnits(text, newLength))
            return;
        replaceAllInPlace(text.getBuffer(), length, newLength, search, searchLength, replacement, replacementLength);
        text.forceLen(newLength);
    }

    void ccStringUtil::escapePercent(ccString& text) { replaceAll(text, "%", "%%"); }

    void ccStringUtil::assignSubstring(ccString& destination, const char* text, uint32_t start, uint32_t count)
    {
        uint32_t length = lengthOf(text);
        if (start >= length || count == 0)
        {
            destination.clear();
            return;
        }
        uint32_t n = count < length - start ? count : length - start;
        // ccString::copy ignores its own text; the same text from the start is a truncation.
        if (text == destination.c_str() && start == 0)
            truncate(destination, n);
        else
            destination.copy(text + start, n);
    }

    void ccStringUtil::assignSubstring(ccString& destination, const ccUniString& text, uint32_t start, uint32_t count)
    {
        uint32_t length = text.len();
        if (start >= length || count == 0)
        {
            destination.clear();
            return;
        }
        uint32_t n = count < length - start ? count : length - start;
        destination.resize(n);
        if (destination.len() != n)
            return;
        char* out = destination.getBuffer();
        const char16_t* in = text.c_str() + start;
        for (uint32_t i = 0; i < n; ++i)
            out[i] = in[i] > 255 ? '?' : static_cast<char>(in[i]);
    }

    void ccStringUtil::assignSubstring(ccUniString& destination, const char16_t* text, uint32_t start, uint32_t count)
    {
        uint32_t length = lengthOf(text);
        if (start >= length || count == 0)
        {
            destination.assign(nullptr, 0);
            return;
        }
        uint32_t n = count < length - start ? count : length - start;
        destination.assign(text + start, n);
    }

    bool ccStringUtil::copyBounded(char* destination, uint32_t size, const char* source, uint32_t count)
    {
        if (destination == nullptr || size == 0)
            return false;
        uint32_t n = count < size ? count : size - 1;
        if (source == nullptr)
            n = 0;
        std::memmove(destination, source != nullptr ? source : "", n);
        destination[n] = 0;
        return count < size;
    }

    bool ccStringUtil::copyBounded(char16_t* destination, uint32_t size, const char16_t* source, uint32_t count)
    {
        if (destination == nullptr || size == 0)
            return false;
        uint32_t n = count < size ? count : size - 1;
        if (source == nullptr)
            n = 0;
        if (n != 0)
            std::memmove(destination, source, n * sizeof(char16_t));
        destination[n] = 0;
        return count < size;
    }

    void ccStringUtil::sanitizeAscii(ccString& text)
    {
        char* buffer = text.getBuffer();
        uint32_t length = text.len();
        for (uint32_t i = 0; i < length; ++i)
        {
            if (static_cast<unsigned char>(buffer[i]) >= 128 || buffer[i] == '"')
                buffer[i] = '?';
        }
    }

    void ccStringUtil::utf8ToLatin1(ccString& text)
    {
        uint32_t length = text.len();
        if (length == 0)
            return;
        char* buffer = text.getBuffer();
        uint32_t read = 0;
        uint32_t write = 0;
        while (read < length)
        {
            auto lead = static_cast<unsigned char>(buffer[read]);
            if (lead < 128)
            {
                buffer[write++] = buffer[read++];
                continue;
            }
            // Only a lead byte followed by the right number of continuation bytes is a sequence;
            // anything else (a stray continuation byte, a sequence cut by the end) is kept byte by byte.
            uint32_t sequence = utf8SequenceLength(lead);
            bool valid = lead >= 0xC0 && read + sequence <= length;
            uint32_t codePoint = lead & (0x7Fu >> sequence);
            for (uint32_t k = 1; valid && k < sequence; ++k)
            {
                auto next = static_cast<unsigned char>(buffer[read + k]);
                valid = (next & 0xC0) == 0x80;
                codePoint = (codePoint << 6) | (next - 128u);
            }
            if (!valid)
            {
                buffer[write++] = buffer[read++];
                continue;
            }
            // Code points 128-255 have exactly one (two-byte) form; longer forms and larger code
            // points stay as they are.
            if (sequence == 2 && codePoint >= 128 && codePoint < 256)
            {
                buffer[write++] = static_cast<char>(codePoint);
                read += 2;
                continue;
            }
            for (uint32_t k = 0; k < sequence; ++k)
                buffer[write++] = buffer[read++];
        }
        if (write != length)
            text.forceLen(write);
    }

    // ---- Words, tokens and lines ----

    bool ccStringUtil::isEmptyOrSpaces(const char* text)
    {
        for (; text != nullptr && *text != 0; ++text)
        {
            if (*text != ' ')
                return false;
        }
        return true;
    }

    bool ccStringUtil::isEmptyOrSpaces(const char16_t* text)
    {
        for (; text != nullptr && *text != 0; ++text)
        {
            if (*text != u' ')
                return false;
        }
        return true;
    }

    bool ccStringUtil::isEmptyOrWhitespace(const char* text)
    {
        for (; text != nullptr && *text != 0; ++text)
        {
            if (std::isspace(static_cast<unsigned char>(*text)) == 0)
                return false;
        }
        return true;
    }

    bool ccStringUtil::isEmptyOrWhitespace(const char16_t* text)
    {
        for (; text != nullptr && *text != 0; ++text)
        {
            if (std::iswspace(static_cast<wint_t>(*text)) == 0)
                return false;
        }
        return true;
    }

    uint32_t ccStringUtil::getLength(const char* text) { return lengthOf(text); }

    const char* ccStringUtil::skipBlanks(const char* text)
    {
        while (text != nullptr && isBlank(*text))
            ++text;
        return text;
    }

    const char16_t* ccStringUtil::skipBlanks(const char16_t* text)
    {
        while (text != nullptr && *text != 0 && std::iswspace(static_cast<wint_t>(*text)) != 0)
            ++text;
        return text;
    }

    const char* ccStringUtil::skipPast(const char* text, char character)
    {
        if (text == nullptr)
            return nullptr;
        while (*text != 0 && *text != character)
            ++text;
        return *text != 0 ? text + 1 : text;
    }

    const char* ccStringUtil::skipWord(const char* text)
    {
        if (text == nullptr)
            return nullptr;
        while (*text != 0 && !isBlank(*text))
            ++text;
        return skipBlanks(text);
    }

    const char* ccStringUtil::readWord(const char* text, ccString& out)
    {
        if (text == nullptr)
        {
            out.clear();
            return nullptr;
        }
        const char* begin = skipBlanks(text);
        const char* end = begin;
        while (*end != 0 && !isBlank(*end))
            ++end;
        assignRange(out, begin, static_cast<uint32_t>(end - begin));
        return begin;
    }

    const char16_t* ccStringUtil::readWord(const char16_t* text, ccUniString& out)
    {
        const char16_t* begin = skipBlanks(text);
        if (isNullOrEmpty(begin))
        {
            out.assign(nullptr, 0);
            return nullptr;
        }
        const char16_t* end = begin;
        while (*end != 0 && std::iswspace(static_cast<wint_t>(*end)) == 0)
            ++end;
        out.assign(begin, static_cast<uint32_t>(end - begin));
        return *end != 0 ? end + 1 : end;
    }

    const char* ccStringUtil::readAfterDelimiter(const char* text, ccString& out, char delimiter)
    {
        uint32_t first = indexOf(text, delimiter);
        if (first == NOT_FOUND)
        {
            out.clear();
            return nullptr;
        }
        const char* begin = text + first + 1;
        const char* end = begin;
        while (*end != 0 && *end != delimiter)
            ++end;
        assignRange(out, begin, static_cast<uint32_t>(end - begin));
        return begin;
    }

    const char* ccStringUtil::nextToken(const char* text, char delimiter, const char*& tokenBegin, const char*& tokenEnd)
    {
        return nextTokenIn(text, delimiter, tokenBegin, tokenEnd);
    }

    const char16_t* ccStringUtil::nextToken(const char16_t* text, char16_t delimiter, const char16_t*& tokenBegin,
                                            const char16_t*& tokenEnd)
    {
        return nextTokenIn(text, delimiter, tokenBegin, tokenEnd);
    }

    uint32_t ccStringUtil::countLines(const char* text)
    {
        if (text == nullptr)
            return 0;
        uint32_t count = 1;
        for (; *text != 0; ++text)
        {
            if (*text == '\n')
                ++count;
        }
        return count;
    }

    uint32_t ccStringUtil::countLines(const char16_t* text)
    {
        if (isNullOrEmpty(text))
            return 0;
        uint32_t count = 1;
        for (; *text != 0; ++text)
        {
            if (*text == u'\n')
                ++count;
        }
        return count;
    }

    const char* ccStringUtil::readLine(const char* text, ccString& out) { return readLineInto<char>(text, '\n', assignNarrow, &out); }

    const char* ccStringUtil::readLine(const char* text, ccString& out, char extraDelimiter)
    {
        return readLineInto<char>(text, extraDelimiter, assignNarrow, &out);
    }

    const char16_t* ccStringUtil::readLine(const char16_t* text, ccUniString& out)
    {
        return readLineInto<char16_t>(text, u'\n', assignWide, &out);
    }

    const char16_t* ccStringUtil::readLine(const char16_t* text, ccUniString& out, char16_t extraDelimiter)
    {
        return readLineInto<char16_t>(text, extraDelimiter, assignWide, &out);
    }

    // ---- Character classes ----

    bool ccStringUtil::isAlpha(char character) { return std::isalpha(static_cast<unsigned char>(character)) != 0; }
    bool ccStringUtil::isAlnum(char character) { return std::isalnum(static_cast<unsigned char>(character)) != 0; }
    bool ccStringUtil::isDigit(char character) { return std::isdigit(static_cast<unsigned char>(character)) != 0; }
    bool ccStringUtil::isAlpha(char16_t unit) { return std::iswalpha(static_cast<wint_t>(unit)) != 0; }
    bool ccStringUtil::isAlnum(char16_t unit) { return std::iswalnum(static_cast<wint_t>(unit)) != 0; }
    bool ccStringUtil::isDigit(char16_t unit) { return std::iswdigit(static_cast<wint_t>(unit)) != 0; }

    bool ccStringUtil::isNumber(const char* text)
    {
        for (; text != nullptr && *text != 0; ++text)
        {
            if (!isDecimal(*text))
                return false;
        }
        return true;
    }

    bool ccStringUtil::isPunctuation(char16_t unit)
    {
        if (unit == 0)
            return false;
        if (unit < 128 && inSet(s_asciiPunctuation, static_cast<char>(unit)))
            return true;
        if (unit == 0x00BB || unit == 0x2026 || unit == 0x3002 || (unit >= 0x2018 && unit <= 0x201F))
            return true;
        return inSet(s_noLineStart, unit);
    }

    // ---- Localised texts ----

    const char16_t* ccStringUtil::extractHashKey(const char16_t* text, ccString& key, uint32_t* position)
    {
        const char16_t* hash = nullptr;
        const char16_t* after = extractHashKey(text, key, hash);
        if (after != nullptr && position != nullptr)
            *position = static_cast<uint32_t>(after - text);
        return after;
    }

    const char16_t* ccStringUtil::extractHashKey(const char16_t* text, ccString& key, const char16_t*& hash)
    {
        uint32_t index = indexOf(text, u'#');
        if (index == NOT_FOUND)
            return nullptr;
        const char16_t* begin = text + index;
        const char16_t* end = begin + 1;
        while (!endsHashKey(*end))
            ++end;
        auto count = static_cast<uint32_t>(end - begin);
        key.resize(count);
        if (key.len() == count)
        {
            char* out = key.getBuffer();
            for (uint32_t i = 0; i < count; ++i)
                out[i] = begin[i] > 255 ? '?' : static_cast<char>(begin[i]);
        }
        hash = begin;
        return end;
    }

    void ccStringUtil::replaceValueMarkers(ccUniString& text, const ccUniString* values, uint32_t count)
    {
        static constexpr char16_t marker[] = u"@VALUE";
        constexpr uint32_t markerLength = 6;
        uint32_t i = 0;
        while (i < text.len())
        {
            const char16_t* buffer = text.c_str();
            if (buffer[i] != u'@')
            {
                ++i;
                continue;
            }
            uint32_t digits = i + markerLength;
            if (digits > text.len() || std::memcmp(buffer + i, marker, markerLength * sizeof(char16_t)) != 0 ||
                !(buffer[digits] >= u'0' && buffer[digits] <= u'9'))
            {
                ++i;
                continue;
            }
            // The number saturates: any value beyond the list ends the substitution anyway.
            uint32_t end = digits;
            uint64_t n = 0;
            while (buffer[end] >= u'0' && buffer[end] <= u'9')
            {
                if (n <= 0xFFFFFFFFu)
                    n = n * 10 + (buffer[end] - u'0');
                ++end;
            }
            if (n == 0 || n > count || values == nullptr)
                return;
            const ccUniString& value = values[n - 1];
            spliceUnits(text, i, end - i, value.c_str(), value.len());
            i += value.len();
        }
    }
}
