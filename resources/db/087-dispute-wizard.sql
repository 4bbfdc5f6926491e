-- The dispute wizard's texts (SUBSECTIONID 99 of frmWizardDispute): the warnings of its checks
-- (kind MSG) and the help beside each page after the first (kind HELP, PAGE1 to PAGE6).

INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, ENABLED, SUMMARY, BODY) VALUES
(3000, 2, 99, 0, 'SELECTBUREAU', 'frmWizardDispute', 'MSG', '', 1, '',
'Please check at least one bureau to send the dispute to.'),
(3001, 2, 99, 0, 'RPTSECTMISSING', 'frmWizardDispute', 'MSG', '', 1, '',
'Please choose the section of the credit report the item is listed in.'),
(3002, 2, 99, 0, 'ACCTNAMEMISSING', 'frmWizardDispute', 'MSG', '', 1, '',
'Please enter the account name as it appears on the credit report.'),
(3003, 2, 99, 0, 'ACCTNOMISSING', 'frmWizardDispute', 'MSG', '', 1, '',
'Please enter the account number, or a short description of the item when it has no number.'),
(3004, 2, 99, 0, 'REASONMISSING', 'frmWizardDispute', 'MSG', '', 1, '',
'Please enter the reason for the dispute, or pick one from the list.'),
(3005, 2, 99, 0, 'REQUIREDMISSING', 'frmWizardDispute', 'MSG', '', 1, '',
'Required information is missing. Fields marked with * must be filled in.'),

(3010, 2, 99, 0, 'PAGE1', 'frmWizardDispute', 'HELP', '', 1, '',
'Your Bureaus

Check every bureau whose report lists the item. The wizard files one dispute for each of them.

Click Add to add a bureau that is not in the list yet.'),
(3011, 2, 99, 0, 'PAGE2', 'frmWizardDispute', 'HELP', '', 1, '',
'Section and Account

Choose the section of the report the item is listed in, and enter the account name and number exactly as the report shows them, so the bureau can find the item.

For an item without an account number, such as an inquiry or a public record, enter a short description.'),
(3012, 2, 99, 0, 'PAGE3', 'frmWizardDispute', 'HELP', '', 1, '',
'Reason for Dispute

Say briefly and plainly what is wrong: the account is not yours, the balance or the dates are wrong, the account was paid, or the item is too old to be reported.

Click the button beside the text to pick a reason from the library.'),
(3013, 2, 99, 0, 'PAGE4', 'frmWizardDispute', 'HELP', '', 1, '',
'Consumer Statement

Optional. If the bureau does not resolve the dispute in your favor, you may ask it to add a short statement of up to 100 words to your file.

Click the button beside the text to pick a statement from the library.'),
(3014, 2, 99, 0, 'PAGE5', 'frmWizardDispute', 'HELP', '', 1, '',
'Add Another Dispute?

Next files the dispute with every bureau you checked.

Choose Yes to enter another item for the same bureaus; the bureaus stay checked.'),
(3015, 2, 99, 0, 'PAGE6', 'frmWizardDispute', 'HELP', '', 1, '',
'Next Step

Your disputes are in the First Letter queue. Open Manage Disputes to print the first letters.

Click Finish to close the wizard.');
