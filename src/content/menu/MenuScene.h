#pragma once
// The boot scene "boot" (the boot component and the services that live for the whole process)
// and the menu scene "menu" (MManager with every panel, tile and button it refers to).
//
// Object names of the menu that scripts click (click NAME):
//   main screen   Button_Play, Button_FreeCoins, Button_Options, Button_Language, Button_Rate,
//                 Button_SignIn, Button_SignOut, Button_Scores, Button_Trophies, Button_MoreGames,
//                 Button_Exit
//   cars          Car_0 .. Car_6 (a tile: choose or buy), Button_Cars_Close
//   levels        Level_0 .. Level_3 (JAPAN, SUBURB, DESERT, FOREST), Button_Levels_Close
//   free cash     Button_Watch_Video, Button_FreeCoins_Close, Button_NoVid_OK, Button_Congrats_OK
//   options       Slider_Menu_Sound, Slider_Menu_Music, Button_Control_Method, Button_Options_Back
//   dialogs       Button_Exit_Yes, Button_Exit_No, Exit_Ad_1, Exit_Ad_2, Button_Rate_Yes,
//                 Button_Rate_Close, Cross_Main_Image, Button_Cross_Close
//   agreement     Button_Terms, Button_Privacy, Button_Agree_Start
//   scores        Button_Leaderboard_Back, Button_Achievements_Back (content/ui/ServiceScreensBuilder.h)

namespace content {

void registerBootScene();
void registerMenuScene();

}  // namespace content
