/* Resource numbers shared by KaltremRes.dll and Ostavel.exe. */
#ifndef KALTREM_IDS_H
#define KALTREM_IDS_H

/* Dialogs */
#define IDD_ABOUT_BOX 100
#define IDD_MAIN_WINDOW 102
#define IDD_NAME_DIALOG 129
#define IDD_ROOT_DIALOG 132

/* Icon */
#define IDI_PROGRAM 131

/* Strings */
#define IDS_ABOUT_MENU_ITEM 101
#define IDS_ROOT_LABEL 102
#define IDS_CURRENT_NOT_CHANGEABLE 103
#define IDS_PROGRAM_TITLE 104
#define IDS_FILE_FILTER 105
#define IDS_NAME_EMPTY 106
#define IDS_NAME_LABEL 107
#define IDS_DESCRIPTION_LABEL 108
#define IDS_CONFIRM_OVERWRITE 109
#define IDS_TITLE_RENAME 110
#define IDS_TITLE_COPY 111
#define IDS_TITLE_IMPORT 112
#define IDS_IMPORT_FAILED 113
#define IDS_CONFIRM_DELETE 114
#define IDS_NAME_FORBIDDEN 115
#define IDS_NO_SUCH_ROOT_ARGUMENT 116
#define IDS_NO_SUCH_ROOT 117
#define IDS_ROOT_EXPLANATION 118
#define IDS_ROOT_MENU_ITEM 119
#define IDS_DEFAULT_ROOT 120
#define IDS_ROOT_PREFIX 121
#define IDS_ROOT_SUFFIX 122
#define IDS_RECENT_ROOTS_KEY 124
#define IDS_TITLE_NEW 125
#define IDS_SECOND_DEFAULT_ROOT 126
#define IDS_WEB_ADDRESS 1011

/* System menu commands */
#define IDM_ABOUT_BOX 16
#define IDM_ROOT_DIALOG 256

/* Main window controls */
#define IDC_PROFILE_LIST 1000
#define IDC_ROOT_LABEL 1001
#define IDC_DESCRIPTION 1002
#define IDC_MAKE_CURRENT 1003
#define IDC_COPY 1004
#define IDC_RENAME 1005
#define IDC_DELETE 1006
#define IDC_EXPORT 1007
#define IDC_IMPORT 1008
#define IDC_LOGO 1016
#define IDC_CHOOSE_ROOT 1017
#define IDC_START_HOST 1022
#define IDC_NEW 1028

/* Name dialog */
#define IDC_NAME_LABEL 1009
#define IDC_NAME 1011
#define IDC_DESCRIPTION_LABEL 1012
#define IDC_DESCRIPTION_EDIT 1013

/* Root dialog */
#define IDC_ROOT_EXPLANATION 1019
#define IDC_ROOT_COMBO 1023
#define IDC_ROOT_PREFIX_TEXT 1026
#define IDC_ROOT_SUFFIX_TEXT 1027

/* About box */
#define IDC_WEB_LINK 1015

/* The logo button's caption names its bitmaps: caption + "U" (up) and "D" (down). */
#define LOGO_BITMAP_BASE "KALTREMLOGO"

#endif
