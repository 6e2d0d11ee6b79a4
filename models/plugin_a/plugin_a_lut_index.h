// LUT index text (resource 0): the print modes of plugin_a with the colour table (CMM-ID) and
// halftone set (HT-ID) of each. Lines end in CR LF, fields are TAB-separated, the text ends in NUL.
// Only the first nine columns are read; Ink_T, DbG0 and DbG255 repeat the header of the named colour
// table (a test keeps them in step).
#pragma once

namespace plugin_a {

// Thirty mode rows, fifteen PHOTO and fifteen BASE, each give a CMM-ID naming colour_table_<id>
// and HT-ID 200, the id list of halftone_list_entries; their H-RES and V-RES pairs are the five
// printer resolutions of mode data 10003. CMM-IDs 10 and 40 serve both 360x120 and 360x360, and 60
// serves 480x240 under both doc types; OUT_BIT is 1 only at 360x120. In the trailing lists
// MATTE_HW stands at media index 23, and PHOTO, GRAPH and BASE sit at 0, 2 and 4, the values
// color_mode_conv_list gives PHOTO, GRAPH and NONE; the last line gives 17 nodes per axis.
inline constexpr char lut_index_text[] =
    "M14\tVer.1.00\r\n"
    "\r\n"
    "//300\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\r\n"
    "CMM-ID\tHT-ID\tHalftone\tmedia\tH-RES\tV-RES\tDocType\tsubType\tOUT_BIT\tBIT_DAT\tInk_C\tInk_M\tInk_Y\tInk_K\tInk_R\tInk_G\tInk_B\tInk_T\tDbG0\tDbG255\tGRID\tMicro\tzb_type\tZB_Mode\r\n"
    "10\t200\tED\tPLAIN\t360\t120\tPHOTO\t0\t1\t320\t100\t100\t70\t100\t150\t150\t150\t150\t420\t100\t17\tsize19\t36\t0\r\n"
    "60\t200\tED\tPLAIN\t480\t240\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t150\t420\t100\t17\tsize19\t36\t0\r\n"
    "10\t200\tED\tPLAIN\t360\t360\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t150\t420\t100\t17\tsize19\t36\t0\r\n"
    "11\t200\tED\tPLAIN\t360\t720\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t150\t420\t100\t17\tsize19\t36\t0\r\n"
    "12\t200\tED\tPLAIN\t720\t720\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t150\t420\t100\t17\tsize19\t36\t0\r\n"
    "14\t200\tED\tFINE\t360\t360\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t200\t300\t100\t17\tsize19\t36\t0\r\n"
    "15\t200\tED\tSUPER\t360\t720\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t240\t250\t100\t17\tsize19\t36\t0\r\n"
    "16\t200\tED\tSUPER\t720\t720\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t240\t250\t100\t17\tsize19\t36\t0\r\n"
    "18\t200\tED\tMATTE_HW\t360\t720\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t260\t250\t100\t17\tsize19\t36\t0\r\n"
    "19\t200\tED\tMATTE_HW\t720\t720\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t260\t250\t100\t17\tsize19\t36\t0\r\n"
    "21\t200\tED\tG_PAPER\t360\t720\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t260\t200\t100\t17\tsize19\t36\t0\r\n"
    "22\t200\tED\tG_PAPER\t720\t720\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t260\t200\t100\t17\tsize19\t36\t0\r\n"
    "23\t200\tED\tG_FILM\t360\t720\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t280\t180\t100\t17\tsize19\t36\t0\r\n"
    "24\t200\tED\tG_FILM\t720\t720\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t280\t180\t100\t17\tsize19\t36\t0\r\n"
    "25\t200\tED\tTRANS\t360\t360\tPHOTO\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t220\t200\t100\t17\tsize19\t36\t0\r\n"
    "40\t200\tED\tPLAIN\t360\t120\tBASE\t0\t1\t320\t100\t100\t70\t100\t150\t150\t150\t150\t420\t100\t17\tsize19\t36\t0\r\n"
    "60\t200\tED\tPLAIN\t480\t240\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t150\t420\t100\t17\tsize19\t36\t0\r\n"
    "40\t200\tED\tPLAIN\t360\t360\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t150\t420\t100\t17\tsize19\t36\t0\r\n"
    "41\t200\tED\tPLAIN\t360\t720\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t150\t420\t100\t17\tsize19\t36\t0\r\n"
    "42\t200\tED\tPLAIN\t720\t720\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t150\t420\t100\t17\tsize19\t36\t0\r\n"
    "44\t200\tED\tFINE\t360\t360\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t200\t300\t100\t17\tsize19\t36\t0\r\n"
    "45\t200\tED\tSUPER\t360\t720\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t240\t250\t100\t17\tsize19\t36\t0\r\n"
    "46\t200\tED\tSUPER\t720\t720\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t240\t250\t100\t17\tsize19\t36\t0\r\n"
    "48\t200\tED\tMATTE_HW\t360\t720\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t260\t250\t100\t17\tsize19\t36\t0\r\n"
    "49\t200\tED\tMATTE_HW\t720\t720\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t260\t250\t100\t17\tsize19\t36\t0\r\n"
    "51\t200\tED\tG_PAPER\t360\t720\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t260\t200\t100\t17\tsize19\t36\t0\r\n"
    "52\t200\tED\tG_PAPER\t720\t720\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t260\t200\t100\t17\tsize19\t36\t0\r\n"
    "53\t200\tED\tG_FILM\t360\t720\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t280\t180\t100\t17\tsize19\t36\t0\r\n"
    "54\t200\tED\tG_FILM\t720\t720\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t280\t180\t100\t17\tsize19\t36\t0\r\n"
    "55\t200\tED\tTRANS\t360\t360\tBASE\t0\t2\t320\t100\t100\t70\t100\t150\t150\t150\t220\t200\t100\t17\tsize19\t36\t0\r\n"
    "//0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\r\n"
    "NO-HT\tED\tDA\tDB\r\n"
    "PLAIN\tFINE\tSUPER\tTRANS\tG_FILM\tG_PAPER\tBACK_P\tPOSTCARD\tCANVAS\tSUPER_A3\tTRACE\tULTRA_FINE\tGP_THICK\tGP2\tIRON_PRINT\tSF_POSTCARD\tMAT_PAPER\tSEMI_GLOSSY\tRC_PAPER\tDP_MAT_COM\tDP_MAT_PUB\tPROOF_PAPER\tART_MAT\tMATTE_HW\r\n"
    "PHOTO\tR-COLORI\tGRAPH\tA-COLORI\tBASE\r\n"
    "// rendering intents, grid nodes\r\n"
    "PERCEPTUAL\tSATURATION\r\n"
    "17\t17\t17\r\n";

}  // namespace plugin_a
