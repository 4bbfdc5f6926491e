-- The libraries of dispute reasons and consumer statements, filed by credit-report section
-- (1 personal information, 2 credit accounts, 3 collection accounts, 4 public records,
-- 5 inquiries). A reason is copied into the dispute letters, a statement into the letter
-- that asks a bureau to add it to the consumer's file, so both speak to the bureau in the
-- consumer's own voice. A statement stays within the 100 words a bureau must accept.

INSERT INTO DISPUTEREASONLONG (REPORTSECTIONID, TITLE, DESCR) VALUES
  (1, 'Name is wrong or misspelled',
   'My name is shown incorrectly on my credit report. My correct full name is shown at the top of this letter. Please correct my name and remove every variation that is not mine.'),
  (1, 'Address is not mine',
   'My credit report lists an address where I have never lived. Please remove this address from my file. My current address is shown at the top of this letter.'),
  (1, 'Social Security number is wrong',
   'The Social Security number on my credit report is not correct. I enclose proof of my correct number. Please correct it, and make sure that no information belonging to another person is mixed into my file.'),
  (1, 'Employer is not mine',
   'My credit report lists an employer I have never worked for. Please remove this employer from my file.'),
  (1, 'Date of birth is wrong',
   'The date of birth on my credit report is not correct. My correct date of birth is shown in this letter. Please correct it.'),

  (2, 'Account is not mine',
   'This account does not belong to me. I never opened it, never authorized anyone to open it and never used it. Under the Fair Credit Reporting Act, please investigate and delete it from my credit report.'),
  (2, 'Account was never late',
   'This account shows late payments, but I paid on time every month. Please investigate and correct the payment history to show that the account was never late.'),
  (2, 'Balance is wrong',
   'The balance reported for this account is not correct. Please verify the balance with the creditor and correct it, or delete the account if it cannot be verified.'),
  (2, 'Account was paid in full',
   'I paid this account in full, yet it is reported with a balance owed. Please correct the account to show a zero balance and that it was paid in full.'),
  (2, 'Account was closed by me',
   'I closed this account myself, but it does not show that it was closed at the consumer''s request. Please correct the account to show that I closed it.'),
  (2, 'Account is listed more than once',
   'This account appears on my credit report more than once. Reporting the same debt several times makes my debt look larger than it is. Please delete the duplicate entries.'),
  (2, 'Account is too old to be reported',
   'This negative account is older than seven years from the date of first delinquency. The Fair Credit Reporting Act does not allow it to be reported any longer. Please delete it.'),
  (2, 'Account was included in bankruptcy',
   'This debt was discharged in my bankruptcy, yet it is reported as unpaid or past due. Please correct the account to show a zero balance and that it was included in bankruptcy.'),

  (3, 'Collection is not mine',
   'I do not recognize this collection account. I have never done business with this creditor or collection agency. Please investigate and delete it from my credit report.'),
  (3, 'Collection was paid',
   'I paid this collection account in full. Please correct it to show a zero balance and that it was paid.'),
  (3, 'Collection duplicates an account already reported',
   'This collection is the same debt that is already reported by the original creditor. The same debt is counted twice. Please delete the duplicate.'),
  (3, 'Collection is too old to be reported',
   'This collection is older than seven years from the date the original account first became delinquent. The Fair Credit Reporting Act does not allow it to be reported any longer. Please delete it.'),
  (3, 'Debt was never validated',
   'I asked the collection agency to validate this debt and it never did. The information cannot be verified as accurate. Please delete it from my credit report.'),

  (4, 'Judgment is not mine',
   'This judgment does not belong to me. I was never a party to this case. Please investigate and delete it from my credit report.'),
  (4, 'Judgment was satisfied or vacated',
   'This judgment was paid, satisfied or vacated, but my credit report does not show it. Please correct or delete the entry.'),
  (4, 'Tax lien was released',
   'This tax lien was paid and released. Please correct my credit report or delete the entry.'),
  (4, 'Bankruptcy is not mine or is wrong',
   'The bankruptcy on my credit report is not mine or is reported with the wrong dates, chapter or status. Please investigate and correct or delete it.'),
  (4, 'Public record is too old to be reported',
   'This public record is older than the Fair Credit Reporting Act allows a bureau to report. Please delete it.'),

  (5, 'Inquiry was not authorized',
   'I did not authorize this inquiry and did not apply for credit with this company. Please investigate and remove the inquiry from my credit report.'),
  (5, 'Inquiry is older than two years',
   'This inquiry is more than two years old. Please remove it from my credit report.'),
  (5, 'Inquiry is the result of identity theft',
   'This inquiry was made by someone who used my identity without my permission. I did not apply for credit with this company. Please remove it from my credit report.');

INSERT INTO CONSUMERSTATEMENT (REPORTSECTIONID, TITLE, DESCR) VALUES
  (1, 'Personal information is still wrong',
   'Some of the personal information in this file does not belong to me. I have disputed it, and it has not been corrected. Please contact me before relying on it.'),
  (1, 'I am a victim of identity theft',
   'I am a victim of identity theft. Someone has used my name and personal information without my permission. Please verify my identity with me before opening any account or extending credit in my name.'),

  (2, 'I dispute this account',
   'I dispute the accuracy of this account. The bureau''s investigation did not correct it. I ask anyone reviewing my file to take this statement into account.'),
  (2, 'Late payments were caused by hardship',
   'The late payments on this account happened during a period of serious hardship (illness, job loss or a family emergency). The account has been paid on time since then.'),
  (2, 'Account was opened by an identity thief',
   'This account was opened by someone who stole my identity. I did not open or use it, and I am not responsible for it.'),

  (3, 'I dispute this collection',
   'I dispute this collection account. The debt was never validated to me and I do not believe I owe it.'),
  (3, 'Collection was paid',
   'This collection account was paid in full. I ask anyone reviewing my file to take the payment into account.'),

  (4, 'I dispute this public record',
   'I dispute the accuracy of this public record. I ask anyone reviewing my file to contact me for an explanation.'),
  (4, 'Judgment was satisfied',
   'This judgment has been satisfied in full. I ask anyone reviewing my file to take this into account.'),

  (5, 'Inquiry was not authorized',
   'I did not authorize this inquiry and did not apply for credit with this company.');
