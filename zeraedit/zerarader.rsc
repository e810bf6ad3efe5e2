# ZERA: the attribute rows of the collect and edit dialogs, and the dialog
# that adds a value to a value list.
#
# Row r owns items 3r (toggle), 3r+1 (text field) and 3r+2 (combo box),
# ids 1000+r; they come first in both dialogs so that their indexes are
# the row's.  This file is made by a script: every row is alike.  The
# popup menu 101 offers the search operators over a row (hook 128).

DialogBox 101 "Innsamling av ZERA-data"
{
    Hook 101
    Size 400 200
    Item ToggleButton 1000 { Access "lbgd->rows[0].enabled" ; Hook 110 ; Extent 10 10 150 16 }
    Item Text 1000 { Access "lbgd->rows[0].value" ; Hook 112 ; MaxLength 255 ; Extent 170 10 220 16 }
    Item ComboBox 1000 { Access "lbgd->rows[0].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 10 220 16 }
    Item ToggleButton 1001 { Access "lbgd->rows[1].enabled" ; Hook 110 ; Extent 10 30 150 16 }
    Item Text 1001 { Access "lbgd->rows[1].value" ; Hook 112 ; MaxLength 255 ; Extent 170 30 220 16 }
    Item ComboBox 1001 { Access "lbgd->rows[1].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 30 220 16 }
    Item ToggleButton 1002 { Access "lbgd->rows[2].enabled" ; Hook 110 ; Extent 10 50 150 16 }
    Item Text 1002 { Access "lbgd->rows[2].value" ; Hook 112 ; MaxLength 255 ; Extent 170 50 220 16 }
    Item ComboBox 1002 { Access "lbgd->rows[2].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 50 220 16 }
    Item ToggleButton 1003 { Access "lbgd->rows[3].enabled" ; Hook 110 ; Extent 10 70 150 16 }
    Item Text 1003 { Access "lbgd->rows[3].value" ; Hook 112 ; MaxLength 255 ; Extent 170 70 220 16 }
    Item ComboBox 1003 { Access "lbgd->rows[3].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 70 220 16 }
    Item ToggleButton 1004 { Access "lbgd->rows[4].enabled" ; Hook 110 ; Extent 10 90 150 16 }
    Item Text 1004 { Access "lbgd->rows[4].value" ; Hook 112 ; MaxLength 255 ; Extent 170 90 220 16 }
    Item ComboBox 1004 { Access "lbgd->rows[4].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 90 220 16 }
    Item ToggleButton 1005 { Access "lbgd->rows[5].enabled" ; Hook 110 ; Extent 10 110 150 16 }
    Item Text 1005 { Access "lbgd->rows[5].value" ; Hook 112 ; MaxLength 255 ; Extent 170 110 220 16 }
    Item ComboBox 1005 { Access "lbgd->rows[5].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 110 220 16 }
    Item ToggleButton 1006 { Access "lbgd->rows[6].enabled" ; Hook 110 ; Extent 10 130 150 16 }
    Item Text 1006 { Access "lbgd->rows[6].value" ; Hook 112 ; MaxLength 255 ; Extent 170 130 220 16 }
    Item ComboBox 1006 { Access "lbgd->rows[6].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 130 220 16 }
    Item ToggleButton 1007 { Access "lbgd->rows[7].enabled" ; Hook 110 ; Extent 10 150 150 16 }
    Item Text 1007 { Access "lbgd->rows[7].value" ; Hook 112 ; MaxLength 255 ; Extent 170 150 220 16 }
    Item ComboBox 1007 { Access "lbgd->rows[7].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 150 220 16 }
    Item ToggleButton 1008 { Access "lbgd->rows[8].enabled" ; Hook 110 ; Extent 10 170 150 16 }
    Item Text 1008 { Access "lbgd->rows[8].value" ; Hook 112 ; MaxLength 255 ; Extent 170 170 220 16 }
    Item ComboBox 1008 { Access "lbgd->rows[8].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 170 220 16 }
    Item ToggleButton 1009 { Access "lbgd->rows[9].enabled" ; Hook 110 ; Extent 10 190 150 16 }
    Item Text 1009 { Access "lbgd->rows[9].value" ; Hook 112 ; MaxLength 255 ; Extent 170 190 220 16 }
    Item ComboBox 1009 { Access "lbgd->rows[9].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 190 220 16 }
    Item ToggleButton 1010 { Access "lbgd->rows[10].enabled" ; Hook 110 ; Extent 10 210 150 16 }
    Item Text 1010 { Access "lbgd->rows[10].value" ; Hook 112 ; MaxLength 255 ; Extent 170 210 220 16 }
    Item ComboBox 1010 { Access "lbgd->rows[10].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 210 220 16 }
    Item ToggleButton 1011 { Access "lbgd->rows[11].enabled" ; Hook 110 ; Extent 10 230 150 16 }
    Item Text 1011 { Access "lbgd->rows[11].value" ; Hook 112 ; MaxLength 255 ; Extent 170 230 220 16 }
    Item ComboBox 1011 { Access "lbgd->rows[11].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 230 220 16 }
    Item ToggleButton 1012 { Access "lbgd->rows[12].enabled" ; Hook 110 ; Extent 10 250 150 16 }
    Item Text 1012 { Access "lbgd->rows[12].value" ; Hook 112 ; MaxLength 255 ; Extent 170 250 220 16 }
    Item ComboBox 1012 { Access "lbgd->rows[12].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 250 220 16 }
    Item ToggleButton 1013 { Access "lbgd->rows[13].enabled" ; Hook 110 ; Extent 10 270 150 16 }
    Item Text 1013 { Access "lbgd->rows[13].value" ; Hook 112 ; MaxLength 255 ; Extent 170 270 220 16 }
    Item ComboBox 1013 { Access "lbgd->rows[13].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 270 220 16 }
    Item ToggleButton 1014 { Access "lbgd->rows[14].enabled" ; Hook 110 ; Extent 10 290 150 16 }
    Item Text 1014 { Access "lbgd->rows[14].value" ; Hook 112 ; MaxLength 255 ; Extent 170 290 220 16 }
    Item ComboBox 1014 { Access "lbgd->rows[14].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 290 220 16 }
    Item ToggleButton 1015 { Access "lbgd->rows[15].enabled" ; Hook 110 ; Extent 10 310 150 16 }
    Item Text 1015 { Access "lbgd->rows[15].value" ; Hook 112 ; MaxLength 255 ; Extent 170 310 220 16 }
    Item ComboBox 1015 { Access "lbgd->rows[15].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 310 220 16 }
    Item ToggleButton 1016 { Access "lbgd->rows[16].enabled" ; Hook 110 ; Extent 10 330 150 16 }
    Item Text 1016 { Access "lbgd->rows[16].value" ; Hook 112 ; MaxLength 255 ; Extent 170 330 220 16 }
    Item ComboBox 1016 { Access "lbgd->rows[16].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 330 220 16 }
    Item ToggleButton 1017 { Access "lbgd->rows[17].enabled" ; Hook 110 ; Extent 10 350 150 16 }
    Item Text 1017 { Access "lbgd->rows[17].value" ; Hook 112 ; MaxLength 255 ; Extent 170 350 220 16 }
    Item ComboBox 1017 { Access "lbgd->rows[17].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 350 220 16 }
    Item ToggleButton 1018 { Access "lbgd->rows[18].enabled" ; Hook 110 ; Extent 10 370 150 16 }
    Item Text 1018 { Access "lbgd->rows[18].value" ; Hook 112 ; MaxLength 255 ; Extent 170 370 220 16 }
    Item ComboBox 1018 { Access "lbgd->rows[18].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 370 220 16 }
    Item ToggleButton 1019 { Access "lbgd->rows[19].enabled" ; Hook 110 ; Extent 10 390 150 16 }
    Item Text 1019 { Access "lbgd->rows[19].value" ; Hook 112 ; MaxLength 255 ; Extent 170 390 220 16 }
    Item ComboBox 1019 { Access "lbgd->rows[19].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 390 220 16 }
    Item ToggleButton 1020 { Access "lbgd->rows[20].enabled" ; Hook 110 ; Extent 10 410 150 16 }
    Item Text 1020 { Access "lbgd->rows[20].value" ; Hook 112 ; MaxLength 255 ; Extent 170 410 220 16 }
    Item ComboBox 1020 { Access "lbgd->rows[20].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 410 220 16 }
    Item ToggleButton 1021 { Access "lbgd->rows[21].enabled" ; Hook 110 ; Extent 10 430 150 16 }
    Item Text 1021 { Access "lbgd->rows[21].value" ; Hook 112 ; MaxLength 255 ; Extent 170 430 220 16 }
    Item ComboBox 1021 { Access "lbgd->rows[21].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 430 220 16 }
    Item ToggleButton 1022 { Access "lbgd->rows[22].enabled" ; Hook 110 ; Extent 10 450 150 16 }
    Item Text 1022 { Access "lbgd->rows[22].value" ; Hook 112 ; MaxLength 255 ; Extent 170 450 220 16 }
    Item ComboBox 1022 { Access "lbgd->rows[22].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 450 220 16 }
    Item ToggleButton 1023 { Access "lbgd->rows[23].enabled" ; Hook 110 ; Extent 10 470 150 16 }
    Item Text 1023 { Access "lbgd->rows[23].value" ; Hook 112 ; MaxLength 255 ; Extent 170 470 220 16 }
    Item ComboBox 1023 { Access "lbgd->rows[23].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 470 220 16 }
    Item ToggleButton 1024 { Access "lbgd->rows[24].enabled" ; Hook 110 ; Extent 10 490 150 16 }
    Item Text 1024 { Access "lbgd->rows[24].value" ; Hook 112 ; MaxLength 255 ; Extent 170 490 220 16 }
    Item ComboBox 1024 { Access "lbgd->rows[24].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 490 220 16 }
    Item ToggleButton 1025 { Access "lbgd->rows[25].enabled" ; Hook 110 ; Extent 10 510 150 16 }
    Item Text 1025 { Access "lbgd->rows[25].value" ; Hook 112 ; MaxLength 255 ; Extent 170 510 220 16 }
    Item ComboBox 1025 { Access "lbgd->rows[25].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 510 220 16 }
    Item ToggleButton 1026 { Access "lbgd->rows[26].enabled" ; Hook 110 ; Extent 10 530 150 16 }
    Item Text 1026 { Access "lbgd->rows[26].value" ; Hook 112 ; MaxLength 255 ; Extent 170 530 220 16 }
    Item ComboBox 1026 { Access "lbgd->rows[26].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 530 220 16 }
    Item ToggleButton 1027 { Access "lbgd->rows[27].enabled" ; Hook 110 ; Extent 10 550 150 16 }
    Item Text 1027 { Access "lbgd->rows[27].value" ; Hook 112 ; MaxLength 255 ; Extent 170 550 220 16 }
    Item ComboBox 1027 { Access "lbgd->rows[27].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 550 220 16 }
    Item ToggleButton 1028 { Access "lbgd->rows[28].enabled" ; Hook 110 ; Extent 10 570 150 16 }
    Item Text 1028 { Access "lbgd->rows[28].value" ; Hook 112 ; MaxLength 255 ; Extent 170 570 220 16 }
    Item ComboBox 1028 { Access "lbgd->rows[28].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 570 220 16 }
    Item ToggleButton 1029 { Access "lbgd->rows[29].enabled" ; Hook 110 ; Extent 10 590 150 16 }
    Item Text 1029 { Access "lbgd->rows[29].value" ; Hook 112 ; MaxLength 255 ; Extent 170 590 220 16 }
    Item ComboBox 1029 { Access "lbgd->rows[29].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 590 220 16 }
    Item ToggleButton 1030 { Access "lbgd->rows[30].enabled" ; Hook 110 ; Extent 10 610 150 16 }
    Item Text 1030 { Access "lbgd->rows[30].value" ; Hook 112 ; MaxLength 255 ; Extent 170 610 220 16 }
    Item ComboBox 1030 { Access "lbgd->rows[30].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 610 220 16 }
    Item ToggleButton 1031 { Access "lbgd->rows[31].enabled" ; Hook 110 ; Extent 10 630 150 16 }
    Item Text 1031 { Access "lbgd->rows[31].value" ; Hook 112 ; MaxLength 255 ; Extent 170 630 220 16 }
    Item ComboBox 1031 { Access "lbgd->rows[31].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 630 220 16 }
    Item ToggleButton 1032 { Access "lbgd->rows[32].enabled" ; Hook 110 ; Extent 10 650 150 16 }
    Item Text 1032 { Access "lbgd->rows[32].value" ; Hook 112 ; MaxLength 255 ; Extent 170 650 220 16 }
    Item ComboBox 1032 { Access "lbgd->rows[32].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 650 220 16 }
    Item ToggleButton 1033 { Access "lbgd->rows[33].enabled" ; Hook 110 ; Extent 10 670 150 16 }
    Item Text 1033 { Access "lbgd->rows[33].value" ; Hook 112 ; MaxLength 255 ; Extent 170 670 220 16 }
    Item ComboBox 1033 { Access "lbgd->rows[33].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 670 220 16 }
    Item ToggleButton 1034 { Access "lbgd->rows[34].enabled" ; Hook 110 ; Extent 10 690 150 16 }
    Item Text 1034 { Access "lbgd->rows[34].value" ; Hook 112 ; MaxLength 255 ; Extent 170 690 220 16 }
    Item ComboBox 1034 { Access "lbgd->rows[34].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 690 220 16 }
    Item ToggleButton 1035 { Access "lbgd->rows[35].enabled" ; Hook 110 ; Extent 10 710 150 16 }
    Item Text 1035 { Access "lbgd->rows[35].value" ; Hook 112 ; MaxLength 255 ; Extent 170 710 220 16 }
    Item ComboBox 1035 { Access "lbgd->rows[35].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 710 220 16 }
    Item ToggleButton 1036 { Access "lbgd->rows[36].enabled" ; Hook 110 ; Extent 10 730 150 16 }
    Item Text 1036 { Access "lbgd->rows[36].value" ; Hook 112 ; MaxLength 255 ; Extent 170 730 220 16 }
    Item ComboBox 1036 { Access "lbgd->rows[36].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 730 220 16 }
    Item ToggleButton 1037 { Access "lbgd->rows[37].enabled" ; Hook 110 ; Extent 10 750 150 16 }
    Item Text 1037 { Access "lbgd->rows[37].value" ; Hook 112 ; MaxLength 255 ; Extent 170 750 220 16 }
    Item ComboBox 1037 { Access "lbgd->rows[37].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 750 220 16 }
    Item ToggleButton 1038 { Access "lbgd->rows[38].enabled" ; Hook 110 ; Extent 10 770 150 16 }
    Item Text 1038 { Access "lbgd->rows[38].value" ; Hook 112 ; MaxLength 255 ; Extent 170 770 220 16 }
    Item ComboBox 1038 { Access "lbgd->rows[38].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 770 220 16 }
    Item ToggleButton 1039 { Access "lbgd->rows[39].enabled" ; Hook 110 ; Extent 10 790 150 16 }
    Item Text 1039 { Access "lbgd->rows[39].value" ; Hook 112 ; MaxLength 255 ; Extent 170 790 220 16 }
    Item ComboBox 1039 { Access "lbgd->rows[39].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 790 220 16 }
    Item ToggleButton 1040 { Access "lbgd->rows[40].enabled" ; Hook 110 ; Extent 10 810 150 16 }
    Item Text 1040 { Access "lbgd->rows[40].value" ; Hook 112 ; MaxLength 255 ; Extent 170 810 220 16 }
    Item ComboBox 1040 { Access "lbgd->rows[40].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 810 220 16 }
    Item ToggleButton 1041 { Access "lbgd->rows[41].enabled" ; Hook 110 ; Extent 10 830 150 16 }
    Item Text 1041 { Access "lbgd->rows[41].value" ; Hook 112 ; MaxLength 255 ; Extent 170 830 220 16 }
    Item ComboBox 1041 { Access "lbgd->rows[41].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 830 220 16 }
    Item ToggleButton 1042 { Access "lbgd->rows[42].enabled" ; Hook 110 ; Extent 10 850 150 16 }
    Item Text 1042 { Access "lbgd->rows[42].value" ; Hook 112 ; MaxLength 255 ; Extent 170 850 220 16 }
    Item ComboBox 1042 { Access "lbgd->rows[42].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 850 220 16 }
    Item ToggleButton 1043 { Access "lbgd->rows[43].enabled" ; Hook 110 ; Extent 10 870 150 16 }
    Item Text 1043 { Access "lbgd->rows[43].value" ; Hook 112 ; MaxLength 255 ; Extent 170 870 220 16 }
    Item ComboBox 1043 { Access "lbgd->rows[43].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 870 220 16 }
    Item ToggleButton 1044 { Access "lbgd->rows[44].enabled" ; Hook 110 ; Extent 10 890 150 16 }
    Item Text 1044 { Access "lbgd->rows[44].value" ; Hook 112 ; MaxLength 255 ; Extent 170 890 220 16 }
    Item ComboBox 1044 { Access "lbgd->rows[44].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 890 220 16 }
    Item ToggleButton 1045 { Access "lbgd->rows[45].enabled" ; Hook 110 ; Extent 10 910 150 16 }
    Item Text 1045 { Access "lbgd->rows[45].value" ; Hook 112 ; MaxLength 255 ; Extent 170 910 220 16 }
    Item ComboBox 1045 { Access "lbgd->rows[45].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 910 220 16 }
    Item ToggleButton 1046 { Access "lbgd->rows[46].enabled" ; Hook 110 ; Extent 10 930 150 16 }
    Item Text 1046 { Access "lbgd->rows[46].value" ; Hook 112 ; MaxLength 255 ; Extent 170 930 220 16 }
    Item ComboBox 1046 { Access "lbgd->rows[46].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 930 220 16 }
    Item ToggleButton 1047 { Access "lbgd->rows[47].enabled" ; Hook 110 ; Extent 10 950 150 16 }
    Item Text 1047 { Access "lbgd->rows[47].value" ; Hook 112 ; MaxLength 255 ; Extent 170 950 220 16 }
    Item ComboBox 1047 { Access "lbgd->rows[47].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 950 220 16 }
    Item ToggleButton 1048 { Access "lbgd->rows[48].enabled" ; Hook 110 ; Extent 10 970 150 16 }
    Item Text 1048 { Access "lbgd->rows[48].value" ; Hook 112 ; MaxLength 255 ; Extent 170 970 220 16 }
    Item ComboBox 1048 { Access "lbgd->rows[48].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 970 220 16 }
    Item ToggleButton 1049 { Access "lbgd->rows[49].enabled" ; Hook 110 ; Extent 10 990 150 16 }
    Item Text 1049 { Access "lbgd->rows[49].value" ; Hook 112 ; MaxLength 255 ; Extent 170 990 220 16 }
    Item ComboBox 1049 { Access "lbgd->rows[49].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 990 220 16 }
    Item ToggleButton 1050 { Access "lbgd->rows[50].enabled" ; Hook 110 ; Extent 10 1010 150 16 }
    Item Text 1050 { Access "lbgd->rows[50].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1010 220 16 }
    Item ComboBox 1050 { Access "lbgd->rows[50].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1010 220 16 }
    Item ToggleButton 1051 { Access "lbgd->rows[51].enabled" ; Hook 110 ; Extent 10 1030 150 16 }
    Item Text 1051 { Access "lbgd->rows[51].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1030 220 16 }
    Item ComboBox 1051 { Access "lbgd->rows[51].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1030 220 16 }
    Item ToggleButton 1052 { Access "lbgd->rows[52].enabled" ; Hook 110 ; Extent 10 1050 150 16 }
    Item Text 1052 { Access "lbgd->rows[52].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1050 220 16 }
    Item ComboBox 1052 { Access "lbgd->rows[52].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1050 220 16 }
    Item ToggleButton 1053 { Access "lbgd->rows[53].enabled" ; Hook 110 ; Extent 10 1070 150 16 }
    Item Text 1053 { Access "lbgd->rows[53].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1070 220 16 }
    Item ComboBox 1053 { Access "lbgd->rows[53].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1070 220 16 }
    Item ToggleButton 1054 { Access "lbgd->rows[54].enabled" ; Hook 110 ; Extent 10 1090 150 16 }
    Item Text 1054 { Access "lbgd->rows[54].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1090 220 16 }
    Item ComboBox 1054 { Access "lbgd->rows[54].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1090 220 16 }
    Item ToggleButton 1055 { Access "lbgd->rows[55].enabled" ; Hook 110 ; Extent 10 1110 150 16 }
    Item Text 1055 { Access "lbgd->rows[55].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1110 220 16 }
    Item ComboBox 1055 { Access "lbgd->rows[55].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1110 220 16 }
    Item ToggleButton 1056 { Access "lbgd->rows[56].enabled" ; Hook 110 ; Extent 10 1130 150 16 }
    Item Text 1056 { Access "lbgd->rows[56].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1130 220 16 }
    Item ComboBox 1056 { Access "lbgd->rows[56].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1130 220 16 }
    Item ToggleButton 1057 { Access "lbgd->rows[57].enabled" ; Hook 110 ; Extent 10 1150 150 16 }
    Item Text 1057 { Access "lbgd->rows[57].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1150 220 16 }
    Item ComboBox 1057 { Access "lbgd->rows[57].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1150 220 16 }
    Item ToggleButton 1058 { Access "lbgd->rows[58].enabled" ; Hook 110 ; Extent 10 1170 150 16 }
    Item Text 1058 { Access "lbgd->rows[58].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1170 220 16 }
    Item ComboBox 1058 { Access "lbgd->rows[58].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1170 220 16 }
    Item ToggleButton 1059 { Access "lbgd->rows[59].enabled" ; Hook 110 ; Extent 10 1190 150 16 }
    Item Text 1059 { Access "lbgd->rows[59].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1190 220 16 }
    Item ComboBox 1059 { Access "lbgd->rows[59].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1190 220 16 }
    Item ToggleButton 1060 { Access "lbgd->rows[60].enabled" ; Hook 110 ; Extent 10 1210 150 16 }
    Item Text 1060 { Access "lbgd->rows[60].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1210 220 16 }
    Item ComboBox 1060 { Access "lbgd->rows[60].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1210 220 16 }
    Item ToggleButton 1061 { Access "lbgd->rows[61].enabled" ; Hook 110 ; Extent 10 1230 150 16 }
    Item Text 1061 { Access "lbgd->rows[61].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1230 220 16 }
    Item ComboBox 1061 { Access "lbgd->rows[61].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1230 220 16 }
    Item ToggleButton 1062 { Access "lbgd->rows[62].enabled" ; Hook 110 ; Extent 10 1250 150 16 }
    Item Text 1062 { Access "lbgd->rows[62].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1250 220 16 }
    Item ComboBox 1062 { Access "lbgd->rows[62].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1250 220 16 }
    Item ToggleButton 1063 { Access "lbgd->rows[63].enabled" ; Hook 110 ; Extent 10 1270 150 16 }
    Item Text 1063 { Access "lbgd->rows[63].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1270 220 16 }
    Item ComboBox 1063 { Access "lbgd->rows[63].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1270 220 16 }
    Item ToggleButton 1064 { Access "lbgd->rows[64].enabled" ; Hook 110 ; Extent 10 1290 150 16 }
    Item Text 1064 { Access "lbgd->rows[64].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1290 220 16 }
    Item ComboBox 1064 { Access "lbgd->rows[64].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1290 220 16 }
    Item ToggleButton 1065 { Access "lbgd->rows[65].enabled" ; Hook 110 ; Extent 10 1310 150 16 }
    Item Text 1065 { Access "lbgd->rows[65].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1310 220 16 }
    Item ComboBox 1065 { Access "lbgd->rows[65].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1310 220 16 }
    Item ToggleButton 1066 { Access "lbgd->rows[66].enabled" ; Hook 110 ; Extent 10 1330 150 16 }
    Item Text 1066 { Access "lbgd->rows[66].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1330 220 16 }
    Item ComboBox 1066 { Access "lbgd->rows[66].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1330 220 16 }
    Item ToggleButton 1067 { Access "lbgd->rows[67].enabled" ; Hook 110 ; Extent 10 1350 150 16 }
    Item Text 1067 { Access "lbgd->rows[67].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1350 220 16 }
    Item ComboBox 1067 { Access "lbgd->rows[67].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1350 220 16 }
    Item ToggleButton 1068 { Access "lbgd->rows[68].enabled" ; Hook 110 ; Extent 10 1370 150 16 }
    Item Text 1068 { Access "lbgd->rows[68].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1370 220 16 }
    Item ComboBox 1068 { Access "lbgd->rows[68].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1370 220 16 }
    Item ToggleButton 1069 { Access "lbgd->rows[69].enabled" ; Hook 110 ; Extent 10 1390 150 16 }
    Item Text 1069 { Access "lbgd->rows[69].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1390 220 16 }
    Item ComboBox 1069 { Access "lbgd->rows[69].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1390 220 16 }
    Item ToggleButton 1070 { Access "lbgd->rows[70].enabled" ; Hook 110 ; Extent 10 1410 150 16 }
    Item Text 1070 { Access "lbgd->rows[70].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1410 220 16 }
    Item ComboBox 1070 { Access "lbgd->rows[70].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1410 220 16 }
    Item ToggleButton 1071 { Access "lbgd->rows[71].enabled" ; Hook 110 ; Extent 10 1430 150 16 }
    Item Text 1071 { Access "lbgd->rows[71].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1430 220 16 }
    Item ComboBox 1071 { Access "lbgd->rows[71].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1430 220 16 }
    Item ToggleButton 1072 { Access "lbgd->rows[72].enabled" ; Hook 110 ; Extent 10 1450 150 16 }
    Item Text 1072 { Access "lbgd->rows[72].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1450 220 16 }
    Item ComboBox 1072 { Access "lbgd->rows[72].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1450 220 16 }
    Item ToggleButton 1073 { Access "lbgd->rows[73].enabled" ; Hook 110 ; Extent 10 1470 150 16 }
    Item Text 1073 { Access "lbgd->rows[73].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1470 220 16 }
    Item ComboBox 1073 { Access "lbgd->rows[73].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1470 220 16 }
    Item ToggleButton 1074 { Access "lbgd->rows[74].enabled" ; Hook 110 ; Extent 10 1490 150 16 }
    Item Text 1074 { Access "lbgd->rows[74].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1490 220 16 }
    Item ComboBox 1074 { Access "lbgd->rows[74].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1490 220 16 }
    Item ToggleButton 1075 { Access "lbgd->rows[75].enabled" ; Hook 110 ; Extent 10 1510 150 16 }
    Item Text 1075 { Access "lbgd->rows[75].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1510 220 16 }
    Item ComboBox 1075 { Access "lbgd->rows[75].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1510 220 16 }
    Item ToggleButton 1076 { Access "lbgd->rows[76].enabled" ; Hook 110 ; Extent 10 1530 150 16 }
    Item Text 1076 { Access "lbgd->rows[76].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1530 220 16 }
    Item ComboBox 1076 { Access "lbgd->rows[76].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1530 220 16 }
    Item ToggleButton 1077 { Access "lbgd->rows[77].enabled" ; Hook 110 ; Extent 10 1550 150 16 }
    Item Text 1077 { Access "lbgd->rows[77].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1550 220 16 }
    Item ComboBox 1077 { Access "lbgd->rows[77].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1550 220 16 }
    Item ToggleButton 1078 { Access "lbgd->rows[78].enabled" ; Hook 110 ; Extent 10 1570 150 16 }
    Item Text 1078 { Access "lbgd->rows[78].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1570 220 16 }
    Item ComboBox 1078 { Access "lbgd->rows[78].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1570 220 16 }
    Item ToggleButton 1079 { Access "lbgd->rows[79].enabled" ; Hook 110 ; Extent 10 1590 150 16 }
    Item Text 1079 { Access "lbgd->rows[79].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1590 220 16 }
    Item ComboBox 1079 { Access "lbgd->rows[79].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1590 220 16 }
    Item ToggleButton 1080 { Access "lbgd->rows[80].enabled" ; Hook 110 ; Extent 10 1610 150 16 }
    Item Text 1080 { Access "lbgd->rows[80].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1610 220 16 }
    Item ComboBox 1080 { Access "lbgd->rows[80].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1610 220 16 }
    Item ToggleButton 1081 { Access "lbgd->rows[81].enabled" ; Hook 110 ; Extent 10 1630 150 16 }
    Item Text 1081 { Access "lbgd->rows[81].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1630 220 16 }
    Item ComboBox 1081 { Access "lbgd->rows[81].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1630 220 16 }
    Item ToggleButton 1082 { Access "lbgd->rows[82].enabled" ; Hook 110 ; Extent 10 1650 150 16 }
    Item Text 1082 { Access "lbgd->rows[82].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1650 220 16 }
    Item ComboBox 1082 { Access "lbgd->rows[82].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1650 220 16 }
    Item ToggleButton 1083 { Access "lbgd->rows[83].enabled" ; Hook 110 ; Extent 10 1670 150 16 }
    Item Text 1083 { Access "lbgd->rows[83].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1670 220 16 }
    Item ComboBox 1083 { Access "lbgd->rows[83].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1670 220 16 }
    Item ToggleButton 1084 { Access "lbgd->rows[84].enabled" ; Hook 110 ; Extent 10 1690 150 16 }
    Item Text 1084 { Access "lbgd->rows[84].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1690 220 16 }
    Item ComboBox 1084 { Access "lbgd->rows[84].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1690 220 16 }
    Item ToggleButton 1085 { Access "lbgd->rows[85].enabled" ; Hook 110 ; Extent 10 1710 150 16 }
    Item Text 1085 { Access "lbgd->rows[85].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1710 220 16 }
    Item ComboBox 1085 { Access "lbgd->rows[85].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1710 220 16 }
    Item ToggleButton 1086 { Access "lbgd->rows[86].enabled" ; Hook 110 ; Extent 10 1730 150 16 }
    Item Text 1086 { Access "lbgd->rows[86].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1730 220 16 }
    Item ComboBox 1086 { Access "lbgd->rows[86].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1730 220 16 }
    Item ToggleButton 1087 { Access "lbgd->rows[87].enabled" ; Hook 110 ; Extent 10 1750 150 16 }
    Item Text 1087 { Access "lbgd->rows[87].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1750 220 16 }
    Item ComboBox 1087 { Access "lbgd->rows[87].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1750 220 16 }
    Item ToggleButton 1088 { Access "lbgd->rows[88].enabled" ; Hook 110 ; Extent 10 1770 150 16 }
    Item Text 1088 { Access "lbgd->rows[88].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1770 220 16 }
    Item ComboBox 1088 { Access "lbgd->rows[88].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1770 220 16 }
    Item ToggleButton 1089 { Access "lbgd->rows[89].enabled" ; Hook 110 ; Extent 10 1790 150 16 }
    Item Text 1089 { Access "lbgd->rows[89].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1790 220 16 }
    Item ComboBox 1089 { Access "lbgd->rows[89].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1790 220 16 }
    Item ToggleButton 1090 { Access "lbgd->rows[90].enabled" ; Hook 110 ; Extent 10 1810 150 16 }
    Item Text 1090 { Access "lbgd->rows[90].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1810 220 16 }
    Item ComboBox 1090 { Access "lbgd->rows[90].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1810 220 16 }
    Item ToggleButton 1091 { Access "lbgd->rows[91].enabled" ; Hook 110 ; Extent 10 1830 150 16 }
    Item Text 1091 { Access "lbgd->rows[91].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1830 220 16 }
    Item ComboBox 1091 { Access "lbgd->rows[91].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1830 220 16 }
    Item ToggleButton 1092 { Access "lbgd->rows[92].enabled" ; Hook 110 ; Extent 10 1850 150 16 }
    Item Text 1092 { Access "lbgd->rows[92].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1850 220 16 }
    Item ComboBox 1092 { Access "lbgd->rows[92].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1850 220 16 }
    Item ToggleButton 1093 { Access "lbgd->rows[93].enabled" ; Hook 110 ; Extent 10 1870 150 16 }
    Item Text 1093 { Access "lbgd->rows[93].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1870 220 16 }
    Item ComboBox 1093 { Access "lbgd->rows[93].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1870 220 16 }
    Item ToggleButton 1094 { Access "lbgd->rows[94].enabled" ; Hook 110 ; Extent 10 1890 150 16 }
    Item Text 1094 { Access "lbgd->rows[94].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1890 220 16 }
    Item ComboBox 1094 { Access "lbgd->rows[94].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1890 220 16 }
    Item ToggleButton 1095 { Access "lbgd->rows[95].enabled" ; Hook 110 ; Extent 10 1910 150 16 }
    Item Text 1095 { Access "lbgd->rows[95].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1910 220 16 }
    Item ComboBox 1095 { Access "lbgd->rows[95].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1910 220 16 }
    Item ToggleButton 1096 { Access "lbgd->rows[96].enabled" ; Hook 110 ; Extent 10 1930 150 16 }
    Item Text 1096 { Access "lbgd->rows[96].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1930 220 16 }
    Item ComboBox 1096 { Access "lbgd->rows[96].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1930 220 16 }
    Item ToggleButton 1097 { Access "lbgd->rows[97].enabled" ; Hook 110 ; Extent 10 1950 150 16 }
    Item Text 1097 { Access "lbgd->rows[97].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1950 220 16 }
    Item ComboBox 1097 { Access "lbgd->rows[97].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1950 220 16 }
    Item ToggleButton 1098 { Access "lbgd->rows[98].enabled" ; Hook 110 ; Extent 10 1970 150 16 }
    Item Text 1098 { Access "lbgd->rows[98].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1970 220 16 }
    Item ComboBox 1098 { Access "lbgd->rows[98].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1970 220 16 }
    Item ToggleButton 1099 { Access "lbgd->rows[99].enabled" ; Hook 110 ; Extent 10 1990 150 16 }
    Item Text 1099 { Access "lbgd->rows[99].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1990 220 16 }
    Item ComboBox 1099 { Access "lbgd->rows[99].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1990 220 16 }
    Item PopupMenu 101 { Hook 128 ; Entry "<" 1 ; Entry ">" 2 ; Entry "<>" 3 ; Entry "&" 4 ; Entry "|" 5 }
}

DialogBox 102 "Redigering av ZERA-data"
{
    Hook 102
    Size 400 200
    Item ToggleButton 1000 { Access "lbgd->rows[0].enabled" ; Hook 110 ; Extent 10 100 150 16 }
    Item Text 1000 { Access "lbgd->rows[0].value" ; Hook 112 ; MaxLength 255 ; Extent 170 100 220 16 }
    Item ComboBox 1000 { Access "lbgd->rows[0].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 100 220 16 }
    Item ToggleButton 1001 { Access "lbgd->rows[1].enabled" ; Hook 110 ; Extent 10 120 150 16 }
    Item Text 1001 { Access "lbgd->rows[1].value" ; Hook 112 ; MaxLength 255 ; Extent 170 120 220 16 }
    Item ComboBox 1001 { Access "lbgd->rows[1].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 120 220 16 }
    Item ToggleButton 1002 { Access "lbgd->rows[2].enabled" ; Hook 110 ; Extent 10 140 150 16 }
    Item Text 1002 { Access "lbgd->rows[2].value" ; Hook 112 ; MaxLength 255 ; Extent 170 140 220 16 }
    Item ComboBox 1002 { Access "lbgd->rows[2].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 140 220 16 }
    Item ToggleButton 1003 { Access "lbgd->rows[3].enabled" ; Hook 110 ; Extent 10 160 150 16 }
    Item Text 1003 { Access "lbgd->rows[3].value" ; Hook 112 ; MaxLength 255 ; Extent 170 160 220 16 }
    Item ComboBox 1003 { Access "lbgd->rows[3].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 160 220 16 }
    Item ToggleButton 1004 { Access "lbgd->rows[4].enabled" ; Hook 110 ; Extent 10 180 150 16 }
    Item Text 1004 { Access "lbgd->rows[4].value" ; Hook 112 ; MaxLength 255 ; Extent 170 180 220 16 }
    Item ComboBox 1004 { Access "lbgd->rows[4].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 180 220 16 }
    Item ToggleButton 1005 { Access "lbgd->rows[5].enabled" ; Hook 110 ; Extent 10 200 150 16 }
    Item Text 1005 { Access "lbgd->rows[5].value" ; Hook 112 ; MaxLength 255 ; Extent 170 200 220 16 }
    Item ComboBox 1005 { Access "lbgd->rows[5].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 200 220 16 }
    Item ToggleButton 1006 { Access "lbgd->rows[6].enabled" ; Hook 110 ; Extent 10 220 150 16 }
    Item Text 1006 { Access "lbgd->rows[6].value" ; Hook 112 ; MaxLength 255 ; Extent 170 220 220 16 }
    Item ComboBox 1006 { Access "lbgd->rows[6].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 220 220 16 }
    Item ToggleButton 1007 { Access "lbgd->rows[7].enabled" ; Hook 110 ; Extent 10 240 150 16 }
    Item Text 1007 { Access "lbgd->rows[7].value" ; Hook 112 ; MaxLength 255 ; Extent 170 240 220 16 }
    Item ComboBox 1007 { Access "lbgd->rows[7].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 240 220 16 }
    Item ToggleButton 1008 { Access "lbgd->rows[8].enabled" ; Hook 110 ; Extent 10 260 150 16 }
    Item Text 1008 { Access "lbgd->rows[8].value" ; Hook 112 ; MaxLength 255 ; Extent 170 260 220 16 }
    Item ComboBox 1008 { Access "lbgd->rows[8].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 260 220 16 }
    Item ToggleButton 1009 { Access "lbgd->rows[9].enabled" ; Hook 110 ; Extent 10 280 150 16 }
    Item Text 1009 { Access "lbgd->rows[9].value" ; Hook 112 ; MaxLength 255 ; Extent 170 280 220 16 }
    Item ComboBox 1009 { Access "lbgd->rows[9].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 280 220 16 }
    Item ToggleButton 1010 { Access "lbgd->rows[10].enabled" ; Hook 110 ; Extent 10 300 150 16 }
    Item Text 1010 { Access "lbgd->rows[10].value" ; Hook 112 ; MaxLength 255 ; Extent 170 300 220 16 }
    Item ComboBox 1010 { Access "lbgd->rows[10].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 300 220 16 }
    Item ToggleButton 1011 { Access "lbgd->rows[11].enabled" ; Hook 110 ; Extent 10 320 150 16 }
    Item Text 1011 { Access "lbgd->rows[11].value" ; Hook 112 ; MaxLength 255 ; Extent 170 320 220 16 }
    Item ComboBox 1011 { Access "lbgd->rows[11].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 320 220 16 }
    Item ToggleButton 1012 { Access "lbgd->rows[12].enabled" ; Hook 110 ; Extent 10 340 150 16 }
    Item Text 1012 { Access "lbgd->rows[12].value" ; Hook 112 ; MaxLength 255 ; Extent 170 340 220 16 }
    Item ComboBox 1012 { Access "lbgd->rows[12].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 340 220 16 }
    Item ToggleButton 1013 { Access "lbgd->rows[13].enabled" ; Hook 110 ; Extent 10 360 150 16 }
    Item Text 1013 { Access "lbgd->rows[13].value" ; Hook 112 ; MaxLength 255 ; Extent 170 360 220 16 }
    Item ComboBox 1013 { Access "lbgd->rows[13].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 360 220 16 }
    Item ToggleButton 1014 { Access "lbgd->rows[14].enabled" ; Hook 110 ; Extent 10 380 150 16 }
    Item Text 1014 { Access "lbgd->rows[14].value" ; Hook 112 ; MaxLength 255 ; Extent 170 380 220 16 }
    Item ComboBox 1014 { Access "lbgd->rows[14].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 380 220 16 }
    Item ToggleButton 1015 { Access "lbgd->rows[15].enabled" ; Hook 110 ; Extent 10 400 150 16 }
    Item Text 1015 { Access "lbgd->rows[15].value" ; Hook 112 ; MaxLength 255 ; Extent 170 400 220 16 }
    Item ComboBox 1015 { Access "lbgd->rows[15].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 400 220 16 }
    Item ToggleButton 1016 { Access "lbgd->rows[16].enabled" ; Hook 110 ; Extent 10 420 150 16 }
    Item Text 1016 { Access "lbgd->rows[16].value" ; Hook 112 ; MaxLength 255 ; Extent 170 420 220 16 }
    Item ComboBox 1016 { Access "lbgd->rows[16].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 420 220 16 }
    Item ToggleButton 1017 { Access "lbgd->rows[17].enabled" ; Hook 110 ; Extent 10 440 150 16 }
    Item Text 1017 { Access "lbgd->rows[17].value" ; Hook 112 ; MaxLength 255 ; Extent 170 440 220 16 }
    Item ComboBox 1017 { Access "lbgd->rows[17].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 440 220 16 }
    Item ToggleButton 1018 { Access "lbgd->rows[18].enabled" ; Hook 110 ; Extent 10 460 150 16 }
    Item Text 1018 { Access "lbgd->rows[18].value" ; Hook 112 ; MaxLength 255 ; Extent 170 460 220 16 }
    Item ComboBox 1018 { Access "lbgd->rows[18].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 460 220 16 }
    Item ToggleButton 1019 { Access "lbgd->rows[19].enabled" ; Hook 110 ; Extent 10 480 150 16 }
    Item Text 1019 { Access "lbgd->rows[19].value" ; Hook 112 ; MaxLength 255 ; Extent 170 480 220 16 }
    Item ComboBox 1019 { Access "lbgd->rows[19].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 480 220 16 }
    Item ToggleButton 1020 { Access "lbgd->rows[20].enabled" ; Hook 110 ; Extent 10 500 150 16 }
    Item Text 1020 { Access "lbgd->rows[20].value" ; Hook 112 ; MaxLength 255 ; Extent 170 500 220 16 }
    Item ComboBox 1020 { Access "lbgd->rows[20].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 500 220 16 }
    Item ToggleButton 1021 { Access "lbgd->rows[21].enabled" ; Hook 110 ; Extent 10 520 150 16 }
    Item Text 1021 { Access "lbgd->rows[21].value" ; Hook 112 ; MaxLength 255 ; Extent 170 520 220 16 }
    Item ComboBox 1021 { Access "lbgd->rows[21].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 520 220 16 }
    Item ToggleButton 1022 { Access "lbgd->rows[22].enabled" ; Hook 110 ; Extent 10 540 150 16 }
    Item Text 1022 { Access "lbgd->rows[22].value" ; Hook 112 ; MaxLength 255 ; Extent 170 540 220 16 }
    Item ComboBox 1022 { Access "lbgd->rows[22].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 540 220 16 }
    Item ToggleButton 1023 { Access "lbgd->rows[23].enabled" ; Hook 110 ; Extent 10 560 150 16 }
    Item Text 1023 { Access "lbgd->rows[23].value" ; Hook 112 ; MaxLength 255 ; Extent 170 560 220 16 }
    Item ComboBox 1023 { Access "lbgd->rows[23].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 560 220 16 }
    Item ToggleButton 1024 { Access "lbgd->rows[24].enabled" ; Hook 110 ; Extent 10 580 150 16 }
    Item Text 1024 { Access "lbgd->rows[24].value" ; Hook 112 ; MaxLength 255 ; Extent 170 580 220 16 }
    Item ComboBox 1024 { Access "lbgd->rows[24].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 580 220 16 }
    Item ToggleButton 1025 { Access "lbgd->rows[25].enabled" ; Hook 110 ; Extent 10 600 150 16 }
    Item Text 1025 { Access "lbgd->rows[25].value" ; Hook 112 ; MaxLength 255 ; Extent 170 600 220 16 }
    Item ComboBox 1025 { Access "lbgd->rows[25].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 600 220 16 }
    Item ToggleButton 1026 { Access "lbgd->rows[26].enabled" ; Hook 110 ; Extent 10 620 150 16 }
    Item Text 1026 { Access "lbgd->rows[26].value" ; Hook 112 ; MaxLength 255 ; Extent 170 620 220 16 }
    Item ComboBox 1026 { Access "lbgd->rows[26].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 620 220 16 }
    Item ToggleButton 1027 { Access "lbgd->rows[27].enabled" ; Hook 110 ; Extent 10 640 150 16 }
    Item Text 1027 { Access "lbgd->rows[27].value" ; Hook 112 ; MaxLength 255 ; Extent 170 640 220 16 }
    Item ComboBox 1027 { Access "lbgd->rows[27].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 640 220 16 }
    Item ToggleButton 1028 { Access "lbgd->rows[28].enabled" ; Hook 110 ; Extent 10 660 150 16 }
    Item Text 1028 { Access "lbgd->rows[28].value" ; Hook 112 ; MaxLength 255 ; Extent 170 660 220 16 }
    Item ComboBox 1028 { Access "lbgd->rows[28].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 660 220 16 }
    Item ToggleButton 1029 { Access "lbgd->rows[29].enabled" ; Hook 110 ; Extent 10 680 150 16 }
    Item Text 1029 { Access "lbgd->rows[29].value" ; Hook 112 ; MaxLength 255 ; Extent 170 680 220 16 }
    Item ComboBox 1029 { Access "lbgd->rows[29].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 680 220 16 }
    Item ToggleButton 1030 { Access "lbgd->rows[30].enabled" ; Hook 110 ; Extent 10 700 150 16 }
    Item Text 1030 { Access "lbgd->rows[30].value" ; Hook 112 ; MaxLength 255 ; Extent 170 700 220 16 }
    Item ComboBox 1030 { Access "lbgd->rows[30].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 700 220 16 }
    Item ToggleButton 1031 { Access "lbgd->rows[31].enabled" ; Hook 110 ; Extent 10 720 150 16 }
    Item Text 1031 { Access "lbgd->rows[31].value" ; Hook 112 ; MaxLength 255 ; Extent 170 720 220 16 }
    Item ComboBox 1031 { Access "lbgd->rows[31].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 720 220 16 }
    Item ToggleButton 1032 { Access "lbgd->rows[32].enabled" ; Hook 110 ; Extent 10 740 150 16 }
    Item Text 1032 { Access "lbgd->rows[32].value" ; Hook 112 ; MaxLength 255 ; Extent 170 740 220 16 }
    Item ComboBox 1032 { Access "lbgd->rows[32].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 740 220 16 }
    Item ToggleButton 1033 { Access "lbgd->rows[33].enabled" ; Hook 110 ; Extent 10 760 150 16 }
    Item Text 1033 { Access "lbgd->rows[33].value" ; Hook 112 ; MaxLength 255 ; Extent 170 760 220 16 }
    Item ComboBox 1033 { Access "lbgd->rows[33].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 760 220 16 }
    Item ToggleButton 1034 { Access "lbgd->rows[34].enabled" ; Hook 110 ; Extent 10 780 150 16 }
    Item Text 1034 { Access "lbgd->rows[34].value" ; Hook 112 ; MaxLength 255 ; Extent 170 780 220 16 }
    Item ComboBox 1034 { Access "lbgd->rows[34].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 780 220 16 }
    Item ToggleButton 1035 { Access "lbgd->rows[35].enabled" ; Hook 110 ; Extent 10 800 150 16 }
    Item Text 1035 { Access "lbgd->rows[35].value" ; Hook 112 ; MaxLength 255 ; Extent 170 800 220 16 }
    Item ComboBox 1035 { Access "lbgd->rows[35].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 800 220 16 }
    Item ToggleButton 1036 { Access "lbgd->rows[36].enabled" ; Hook 110 ; Extent 10 820 150 16 }
    Item Text 1036 { Access "lbgd->rows[36].value" ; Hook 112 ; MaxLength 255 ; Extent 170 820 220 16 }
    Item ComboBox 1036 { Access "lbgd->rows[36].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 820 220 16 }
    Item ToggleButton 1037 { Access "lbgd->rows[37].enabled" ; Hook 110 ; Extent 10 840 150 16 }
    Item Text 1037 { Access "lbgd->rows[37].value" ; Hook 112 ; MaxLength 255 ; Extent 170 840 220 16 }
    Item ComboBox 1037 { Access "lbgd->rows[37].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 840 220 16 }
    Item ToggleButton 1038 { Access "lbgd->rows[38].enabled" ; Hook 110 ; Extent 10 860 150 16 }
    Item Text 1038 { Access "lbgd->rows[38].value" ; Hook 112 ; MaxLength 255 ; Extent 170 860 220 16 }
    Item ComboBox 1038 { Access "lbgd->rows[38].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 860 220 16 }
    Item ToggleButton 1039 { Access "lbgd->rows[39].enabled" ; Hook 110 ; Extent 10 880 150 16 }
    Item Text 1039 { Access "lbgd->rows[39].value" ; Hook 112 ; MaxLength 255 ; Extent 170 880 220 16 }
    Item ComboBox 1039 { Access "lbgd->rows[39].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 880 220 16 }
    Item ToggleButton 1040 { Access "lbgd->rows[40].enabled" ; Hook 110 ; Extent 10 900 150 16 }
    Item Text 1040 { Access "lbgd->rows[40].value" ; Hook 112 ; MaxLength 255 ; Extent 170 900 220 16 }
    Item ComboBox 1040 { Access "lbgd->rows[40].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 900 220 16 }
    Item ToggleButton 1041 { Access "lbgd->rows[41].enabled" ; Hook 110 ; Extent 10 920 150 16 }
    Item Text 1041 { Access "lbgd->rows[41].value" ; Hook 112 ; MaxLength 255 ; Extent 170 920 220 16 }
    Item ComboBox 1041 { Access "lbgd->rows[41].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 920 220 16 }
    Item ToggleButton 1042 { Access "lbgd->rows[42].enabled" ; Hook 110 ; Extent 10 940 150 16 }
    Item Text 1042 { Access "lbgd->rows[42].value" ; Hook 112 ; MaxLength 255 ; Extent 170 940 220 16 }
    Item ComboBox 1042 { Access "lbgd->rows[42].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 940 220 16 }
    Item ToggleButton 1043 { Access "lbgd->rows[43].enabled" ; Hook 110 ; Extent 10 960 150 16 }
    Item Text 1043 { Access "lbgd->rows[43].value" ; Hook 112 ; MaxLength 255 ; Extent 170 960 220 16 }
    Item ComboBox 1043 { Access "lbgd->rows[43].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 960 220 16 }
    Item ToggleButton 1044 { Access "lbgd->rows[44].enabled" ; Hook 110 ; Extent 10 980 150 16 }
    Item Text 1044 { Access "lbgd->rows[44].value" ; Hook 112 ; MaxLength 255 ; Extent 170 980 220 16 }
    Item ComboBox 1044 { Access "lbgd->rows[44].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 980 220 16 }
    Item ToggleButton 1045 { Access "lbgd->rows[45].enabled" ; Hook 110 ; Extent 10 1000 150 16 }
    Item Text 1045 { Access "lbgd->rows[45].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1000 220 16 }
    Item ComboBox 1045 { Access "lbgd->rows[45].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1000 220 16 }
    Item ToggleButton 1046 { Access "lbgd->rows[46].enabled" ; Hook 110 ; Extent 10 1020 150 16 }
    Item Text 1046 { Access "lbgd->rows[46].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1020 220 16 }
    Item ComboBox 1046 { Access "lbgd->rows[46].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1020 220 16 }
    Item ToggleButton 1047 { Access "lbgd->rows[47].enabled" ; Hook 110 ; Extent 10 1040 150 16 }
    Item Text 1047 { Access "lbgd->rows[47].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1040 220 16 }
    Item ComboBox 1047 { Access "lbgd->rows[47].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1040 220 16 }
    Item ToggleButton 1048 { Access "lbgd->rows[48].enabled" ; Hook 110 ; Extent 10 1060 150 16 }
    Item Text 1048 { Access "lbgd->rows[48].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1060 220 16 }
    Item ComboBox 1048 { Access "lbgd->rows[48].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1060 220 16 }
    Item ToggleButton 1049 { Access "lbgd->rows[49].enabled" ; Hook 110 ; Extent 10 1080 150 16 }
    Item Text 1049 { Access "lbgd->rows[49].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1080 220 16 }
    Item ComboBox 1049 { Access "lbgd->rows[49].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1080 220 16 }
    Item ToggleButton 1050 { Access "lbgd->rows[50].enabled" ; Hook 110 ; Extent 10 1100 150 16 }
    Item Text 1050 { Access "lbgd->rows[50].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1100 220 16 }
    Item ComboBox 1050 { Access "lbgd->rows[50].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1100 220 16 }
    Item ToggleButton 1051 { Access "lbgd->rows[51].enabled" ; Hook 110 ; Extent 10 1120 150 16 }
    Item Text 1051 { Access "lbgd->rows[51].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1120 220 16 }
    Item ComboBox 1051 { Access "lbgd->rows[51].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1120 220 16 }
    Item ToggleButton 1052 { Access "lbgd->rows[52].enabled" ; Hook 110 ; Extent 10 1140 150 16 }
    Item Text 1052 { Access "lbgd->rows[52].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1140 220 16 }
    Item ComboBox 1052 { Access "lbgd->rows[52].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1140 220 16 }
    Item ToggleButton 1053 { Access "lbgd->rows[53].enabled" ; Hook 110 ; Extent 10 1160 150 16 }
    Item Text 1053 { Access "lbgd->rows[53].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1160 220 16 }
    Item ComboBox 1053 { Access "lbgd->rows[53].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1160 220 16 }
    Item ToggleButton 1054 { Access "lbgd->rows[54].enabled" ; Hook 110 ; Extent 10 1180 150 16 }
    Item Text 1054 { Access "lbgd->rows[54].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1180 220 16 }
    Item ComboBox 1054 { Access "lbgd->rows[54].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1180 220 16 }
    Item ToggleButton 1055 { Access "lbgd->rows[55].enabled" ; Hook 110 ; Extent 10 1200 150 16 }
    Item Text 1055 { Access "lbgd->rows[55].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1200 220 16 }
    Item ComboBox 1055 { Access "lbgd->rows[55].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1200 220 16 }
    Item ToggleButton 1056 { Access "lbgd->rows[56].enabled" ; Hook 110 ; Extent 10 1220 150 16 }
    Item Text 1056 { Access "lbgd->rows[56].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1220 220 16 }
    Item ComboBox 1056 { Access "lbgd->rows[56].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1220 220 16 }
    Item ToggleButton 1057 { Access "lbgd->rows[57].enabled" ; Hook 110 ; Extent 10 1240 150 16 }
    Item Text 1057 { Access "lbgd->rows[57].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1240 220 16 }
    Item ComboBox 1057 { Access "lbgd->rows[57].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1240 220 16 }
    Item ToggleButton 1058 { Access "lbgd->rows[58].enabled" ; Hook 110 ; Extent 10 1260 150 16 }
    Item Text 1058 { Access "lbgd->rows[58].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1260 220 16 }
    Item ComboBox 1058 { Access "lbgd->rows[58].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1260 220 16 }
    Item ToggleButton 1059 { Access "lbgd->rows[59].enabled" ; Hook 110 ; Extent 10 1280 150 16 }
    Item Text 1059 { Access "lbgd->rows[59].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1280 220 16 }
    Item ComboBox 1059 { Access "lbgd->rows[59].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1280 220 16 }
    Item ToggleButton 1060 { Access "lbgd->rows[60].enabled" ; Hook 110 ; Extent 10 1300 150 16 }
    Item Text 1060 { Access "lbgd->rows[60].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1300 220 16 }
    Item ComboBox 1060 { Access "lbgd->rows[60].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1300 220 16 }
    Item ToggleButton 1061 { Access "lbgd->rows[61].enabled" ; Hook 110 ; Extent 10 1320 150 16 }
    Item Text 1061 { Access "lbgd->rows[61].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1320 220 16 }
    Item ComboBox 1061 { Access "lbgd->rows[61].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1320 220 16 }
    Item ToggleButton 1062 { Access "lbgd->rows[62].enabled" ; Hook 110 ; Extent 10 1340 150 16 }
    Item Text 1062 { Access "lbgd->rows[62].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1340 220 16 }
    Item ComboBox 1062 { Access "lbgd->rows[62].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1340 220 16 }
    Item ToggleButton 1063 { Access "lbgd->rows[63].enabled" ; Hook 110 ; Extent 10 1360 150 16 }
    Item Text 1063 { Access "lbgd->rows[63].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1360 220 16 }
    Item ComboBox 1063 { Access "lbgd->rows[63].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1360 220 16 }
    Item ToggleButton 1064 { Access "lbgd->rows[64].enabled" ; Hook 110 ; Extent 10 1380 150 16 }
    Item Text 1064 { Access "lbgd->rows[64].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1380 220 16 }
    Item ComboBox 1064 { Access "lbgd->rows[64].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1380 220 16 }
    Item ToggleButton 1065 { Access "lbgd->rows[65].enabled" ; Hook 110 ; Extent 10 1400 150 16 }
    Item Text 1065 { Access "lbgd->rows[65].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1400 220 16 }
    Item ComboBox 1065 { Access "lbgd->rows[65].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1400 220 16 }
    Item ToggleButton 1066 { Access "lbgd->rows[66].enabled" ; Hook 110 ; Extent 10 1420 150 16 }
    Item Text 1066 { Access "lbgd->rows[66].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1420 220 16 }
    Item ComboBox 1066 { Access "lbgd->rows[66].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1420 220 16 }
    Item ToggleButton 1067 { Access "lbgd->rows[67].enabled" ; Hook 110 ; Extent 10 1440 150 16 }
    Item Text 1067 { Access "lbgd->rows[67].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1440 220 16 }
    Item ComboBox 1067 { Access "lbgd->rows[67].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1440 220 16 }
    Item ToggleButton 1068 { Access "lbgd->rows[68].enabled" ; Hook 110 ; Extent 10 1460 150 16 }
    Item Text 1068 { Access "lbgd->rows[68].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1460 220 16 }
    Item ComboBox 1068 { Access "lbgd->rows[68].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1460 220 16 }
    Item ToggleButton 1069 { Access "lbgd->rows[69].enabled" ; Hook 110 ; Extent 10 1480 150 16 }
    Item Text 1069 { Access "lbgd->rows[69].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1480 220 16 }
    Item ComboBox 1069 { Access "lbgd->rows[69].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1480 220 16 }
    Item ToggleButton 1070 { Access "lbgd->rows[70].enabled" ; Hook 110 ; Extent 10 1500 150 16 }
    Item Text 1070 { Access "lbgd->rows[70].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1500 220 16 }
    Item ComboBox 1070 { Access "lbgd->rows[70].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1500 220 16 }
    Item ToggleButton 1071 { Access "lbgd->rows[71].enabled" ; Hook 110 ; Extent 10 1520 150 16 }
    Item Text 1071 { Access "lbgd->rows[71].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1520 220 16 }
    Item ComboBox 1071 { Access "lbgd->rows[71].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1520 220 16 }
    Item ToggleButton 1072 { Access "lbgd->rows[72].enabled" ; Hook 110 ; Extent 10 1540 150 16 }
    Item Text 1072 { Access "lbgd->rows[72].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1540 220 16 }
    Item ComboBox 1072 { Access "lbgd->rows[72].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1540 220 16 }
    Item ToggleButton 1073 { Access "lbgd->rows[73].enabled" ; Hook 110 ; Extent 10 1560 150 16 }
    Item Text 1073 { Access "lbgd->rows[73].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1560 220 16 }
    Item ComboBox 1073 { Access "lbgd->rows[73].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1560 220 16 }
    Item ToggleButton 1074 { Access "lbgd->rows[74].enabled" ; Hook 110 ; Extent 10 1580 150 16 }
    Item Text 1074 { Access "lbgd->rows[74].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1580 220 16 }
    Item ComboBox 1074 { Access "lbgd->rows[74].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1580 220 16 }
    Item ToggleButton 1075 { Access "lbgd->rows[75].enabled" ; Hook 110 ; Extent 10 1600 150 16 }
    Item Text 1075 { Access "lbgd->rows[75].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1600 220 16 }
    Item ComboBox 1075 { Access "lbgd->rows[75].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1600 220 16 }
    Item ToggleButton 1076 { Access "lbgd->rows[76].enabled" ; Hook 110 ; Extent 10 1620 150 16 }
    Item Text 1076 { Access "lbgd->rows[76].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1620 220 16 }
    Item ComboBox 1076 { Access "lbgd->rows[76].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1620 220 16 }
    Item ToggleButton 1077 { Access "lbgd->rows[77].enabled" ; Hook 110 ; Extent 10 1640 150 16 }
    Item Text 1077 { Access "lbgd->rows[77].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1640 220 16 }
    Item ComboBox 1077 { Access "lbgd->rows[77].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1640 220 16 }
    Item ToggleButton 1078 { Access "lbgd->rows[78].enabled" ; Hook 110 ; Extent 10 1660 150 16 }
    Item Text 1078 { Access "lbgd->rows[78].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1660 220 16 }
    Item ComboBox 1078 { Access "lbgd->rows[78].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1660 220 16 }
    Item ToggleButton 1079 { Access "lbgd->rows[79].enabled" ; Hook 110 ; Extent 10 1680 150 16 }
    Item Text 1079 { Access "lbgd->rows[79].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1680 220 16 }
    Item ComboBox 1079 { Access "lbgd->rows[79].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1680 220 16 }
    Item ToggleButton 1080 { Access "lbgd->rows[80].enabled" ; Hook 110 ; Extent 10 1700 150 16 }
    Item Text 1080 { Access "lbgd->rows[80].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1700 220 16 }
    Item ComboBox 1080 { Access "lbgd->rows[80].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1700 220 16 }
    Item ToggleButton 1081 { Access "lbgd->rows[81].enabled" ; Hook 110 ; Extent 10 1720 150 16 }
    Item Text 1081 { Access "lbgd->rows[81].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1720 220 16 }
    Item ComboBox 1081 { Access "lbgd->rows[81].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1720 220 16 }
    Item ToggleButton 1082 { Access "lbgd->rows[82].enabled" ; Hook 110 ; Extent 10 1740 150 16 }
    Item Text 1082 { Access "lbgd->rows[82].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1740 220 16 }
    Item ComboBox 1082 { Access "lbgd->rows[82].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1740 220 16 }
    Item ToggleButton 1083 { Access "lbgd->rows[83].enabled" ; Hook 110 ; Extent 10 1760 150 16 }
    Item Text 1083 { Access "lbgd->rows[83].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1760 220 16 }
    Item ComboBox 1083 { Access "lbgd->rows[83].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1760 220 16 }
    Item ToggleButton 1084 { Access "lbgd->rows[84].enabled" ; Hook 110 ; Extent 10 1780 150 16 }
    Item Text 1084 { Access "lbgd->rows[84].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1780 220 16 }
    Item ComboBox 1084 { Access "lbgd->rows[84].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1780 220 16 }
    Item ToggleButton 1085 { Access "lbgd->rows[85].enabled" ; Hook 110 ; Extent 10 1800 150 16 }
    Item Text 1085 { Access "lbgd->rows[85].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1800 220 16 }
    Item ComboBox 1085 { Access "lbgd->rows[85].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1800 220 16 }
    Item ToggleButton 1086 { Access "lbgd->rows[86].enabled" ; Hook 110 ; Extent 10 1820 150 16 }
    Item Text 1086 { Access "lbgd->rows[86].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1820 220 16 }
    Item ComboBox 1086 { Access "lbgd->rows[86].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1820 220 16 }
    Item ToggleButton 1087 { Access "lbgd->rows[87].enabled" ; Hook 110 ; Extent 10 1840 150 16 }
    Item Text 1087 { Access "lbgd->rows[87].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1840 220 16 }
    Item ComboBox 1087 { Access "lbgd->rows[87].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1840 220 16 }
    Item ToggleButton 1088 { Access "lbgd->rows[88].enabled" ; Hook 110 ; Extent 10 1860 150 16 }
    Item Text 1088 { Access "lbgd->rows[88].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1860 220 16 }
    Item ComboBox 1088 { Access "lbgd->rows[88].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1860 220 16 }
    Item ToggleButton 1089 { Access "lbgd->rows[89].enabled" ; Hook 110 ; Extent 10 1880 150 16 }
    Item Text 1089 { Access "lbgd->rows[89].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1880 220 16 }
    Item ComboBox 1089 { Access "lbgd->rows[89].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1880 220 16 }
    Item ToggleButton 1090 { Access "lbgd->rows[90].enabled" ; Hook 110 ; Extent 10 1900 150 16 }
    Item Text 1090 { Access "lbgd->rows[90].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1900 220 16 }
    Item ComboBox 1090 { Access "lbgd->rows[90].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1900 220 16 }
    Item ToggleButton 1091 { Access "lbgd->rows[91].enabled" ; Hook 110 ; Extent 10 1920 150 16 }
    Item Text 1091 { Access "lbgd->rows[91].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1920 220 16 }
    Item ComboBox 1091 { Access "lbgd->rows[91].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1920 220 16 }
    Item ToggleButton 1092 { Access "lbgd->rows[92].enabled" ; Hook 110 ; Extent 10 1940 150 16 }
    Item Text 1092 { Access "lbgd->rows[92].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1940 220 16 }
    Item ComboBox 1092 { Access "lbgd->rows[92].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1940 220 16 }
    Item ToggleButton 1093 { Access "lbgd->rows[93].enabled" ; Hook 110 ; Extent 10 1960 150 16 }
    Item Text 1093 { Access "lbgd->rows[93].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1960 220 16 }
    Item ComboBox 1093 { Access "lbgd->rows[93].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1960 220 16 }
    Item ToggleButton 1094 { Access "lbgd->rows[94].enabled" ; Hook 110 ; Extent 10 1980 150 16 }
    Item Text 1094 { Access "lbgd->rows[94].value" ; Hook 112 ; MaxLength 255 ; Extent 170 1980 220 16 }
    Item ComboBox 1094 { Access "lbgd->rows[94].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 1980 220 16 }
    Item ToggleButton 1095 { Access "lbgd->rows[95].enabled" ; Hook 110 ; Extent 10 2000 150 16 }
    Item Text 1095 { Access "lbgd->rows[95].value" ; Hook 112 ; MaxLength 255 ; Extent 170 2000 220 16 }
    Item ComboBox 1095 { Access "lbgd->rows[95].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 2000 220 16 }
    Item ToggleButton 1096 { Access "lbgd->rows[96].enabled" ; Hook 110 ; Extent 10 2020 150 16 }
    Item Text 1096 { Access "lbgd->rows[96].value" ; Hook 112 ; MaxLength 255 ; Extent 170 2020 220 16 }
    Item ComboBox 1096 { Access "lbgd->rows[96].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 2020 220 16 }
    Item ToggleButton 1097 { Access "lbgd->rows[97].enabled" ; Hook 110 ; Extent 10 2040 150 16 }
    Item Text 1097 { Access "lbgd->rows[97].value" ; Hook 112 ; MaxLength 255 ; Extent 170 2040 220 16 }
    Item ComboBox 1097 { Access "lbgd->rows[97].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 2040 220 16 }
    Item ToggleButton 1098 { Access "lbgd->rows[98].enabled" ; Hook 110 ; Extent 10 2060 150 16 }
    Item Text 1098 { Access "lbgd->rows[98].value" ; Hook 112 ; MaxLength 255 ; Extent 170 2060 220 16 }
    Item ComboBox 1098 { Access "lbgd->rows[98].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 2060 220 16 }
    Item ToggleButton 1099 { Access "lbgd->rows[99].enabled" ; Hook 110 ; Extent 10 2080 150 16 }
    Item Text 1099 { Access "lbgd->rows[99].value" ; Hook 112 ; MaxLength 255 ; Extent 170 2080 220 16 }
    Item ComboBox 1099 { Access "lbgd->rows[99].value" ; Hook 111 ; Columns 2 ; Hidden ; Extent 170 2080 220 16 }
    Item OptionButton 101 "Modus" { Access "lbgd->editMode" ; Hook 115 ; Entry "Element" 0 ; Entry "Katalog" 1 ; Extent 10 10 150 16 }
    Item ToggleButton 101 "Vis hodedata" { Access "lbgd->showDetails" ; Extent 170 10 150 16 }
    Item PushButton 105 "Lagre" { Disabled ; Extent 330 10 60 20 }
    Item ToggleButton 103 "F\370lg aktiv feature" { Access "lbgd->followFeature" ; Hook 116 ; Extent 170 10 150 16 }
    Item Label 101 "Egenskaper fra katalog" { Extent 10 30 150 16 }
    Item ToggleButton 102 "Bruk p\345 gjerdet" { Access "lbgd->applyByFence" ; Hook 114 ; Extent 10 50 150 16 }
    Item OptionButton 102 "Avsl\345tte rader" { Access "lbgd->nullForDisabled" ; Entry "Uendret" 0 ; Entry "NULL" 1 ; Extent 170 50 150 16 }
    Item PushButton 104 "Velg..." { Extent 10 74 80 20 }
    Item PushButton 103 "Bruk" { Extent 100 74 80 20 }
    Item PopupMenu 101 { Hook 128 ; Entry "<" 1 ; Entry ">" 2 ; Entry "<>" 3 ; Entry "&" 4 ; Entry "|" 5 }
}

DialogBox 104 "Ny verdi i verdilisten"
{
    Size 300 90
    Item Text 1 "Kode" { Access "lbgd->newValue" ; MaxLength 255 ; Extent 80 10 200 16 }
    Item Text 2 "Tekst" { Access "lbgd->newValueText" ; MaxLength 255 ; Extent 80 30 200 16 }
    Item PushButton -3 "OK" { Default ; Extent 80 60 60 20 }
    Item PushButton -4 "Avbryt" { Extent 150 60 60 20 }
}
