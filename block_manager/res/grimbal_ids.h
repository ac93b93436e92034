// Resource and control ids of Grimbal, shared by the resource script and the code.
#pragma once

#define IDD_BLOCK_BROWSER 129
#define IDD_BLOCK_SETTINGS 134
#define IDB_DXF_THUMBNAIL 130
#define IDB_NO_PREVIEW 131
#define IDB_LIST_ICONS 132
#define IDB_TREE_ICONS 133

#define IDS_FOLDER_CHOOSER_TITLE 1
#define IDS_INSERT_POINT 2
#define IDS_X_SCALE 3
#define IDS_Y_SCALE 4
#define IDS_ANGLE 5
#define IDS_SCALE_ZERO 6
#define IDS_NOT_A_NUMBER 7

#define IDC_BLOCK_FOLDER 1000
#define IDC_FOLDER_TREE 1001
#define IDC_CHOOSE_FOLDER 1002
#define IDC_FILE_LIST 1003
#define IDC_SETTINGS 1004
#define IDC_PICK_SCALE 1005
#define IDC_X_SCALE 1006
#define IDC_Y_SCALE 1007
#define IDC_PICK_ANGLE 1008
#define IDC_ANGLE 1009
#define IDC_FOLDER_LABEL 1010
